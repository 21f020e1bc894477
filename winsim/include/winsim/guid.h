// Where the machine's new GUIDs come from: a seeded sequence, so that runs repeat exactly.
#pragma once

#include <cstdint>

#include <winsim/win32/types.h>

namespace winsim {

class Machine;

class GuidSource {
 public:
  explicit GuidSource(Machine&) {}
  void seed(uint64_t value) { state_ = value; }
  GUID next();

 private:
  uint64_t state_ = 0x5EED0F6A1D5ull;
};

}  // namespace winsim
