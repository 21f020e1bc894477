// Security attributes made from an SDDL text: the converted descriptor is owned for as long
// as the attributes are used to create an object.
#pragma once

#include <windows.h>

#include <string_view>

#include "local_memory.h"

namespace virtual_printer {

class SddlSecurityAttributes {
 public:
  // Converts `sddl` (revision 1); valid() tells whether it converted, with the reason as the
  // last error when it did not.
  explicit SddlSecurityAttributes(std::wstring_view sddl);
  SddlSecurityAttributes(const SddlSecurityAttributes&) = delete;
  SddlSecurityAttributes& operator=(const SddlSecurityAttributes&) = delete;

  bool valid() const { return descriptor_.get() != nullptr; }
  // Not inherited by child processes.
  SECURITY_ATTRIBUTES* get() { return &attributes_; }

 private:
  ScopedLocalMemory descriptor_;
  SECURITY_ATTRIBUTES attributes_{};
};

}  // namespace virtual_printer
