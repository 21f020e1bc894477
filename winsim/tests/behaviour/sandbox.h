// Where a behaviour test runs: on Linux a fresh simulated machine, under Windows (Wine) the
// real system. Tests written against it use the Windows API only.
#pragma once

#include <windows.h>

#ifndef _WIN32
#include <memory>

#include <winsim/machine.h>
#endif

class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

 private:
#ifndef _WIN32
  std::unique_ptr<winsim::Machine> machine_;
#endif
};

inline Sandbox::Sandbox() {
#ifndef _WIN32
  machine_ = std::make_unique<winsim::Machine>();
#endif
}

inline Sandbox::~Sandbox() = default;
