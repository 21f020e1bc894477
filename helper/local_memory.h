// Ownership of a block that a Windows function allocated with LocalAlloc.
#pragma once

#include <windows.h>

#include <utility>

namespace virtual_printer {

class ScopedLocalMemory {
 public:
  ScopedLocalMemory() = default;
  explicit ScopedLocalMemory(void* block) : block_(block) {}
  ~ScopedLocalMemory() { reset(); }
  ScopedLocalMemory(const ScopedLocalMemory&) = delete;
  ScopedLocalMemory& operator=(const ScopedLocalMemory&) = delete;
  ScopedLocalMemory(ScopedLocalMemory&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  ScopedLocalMemory& operator=(ScopedLocalMemory&& other) noexcept {
    if (this != &other) {
      reset();
      block_ = std::exchange(other.block_, nullptr);
    }
    return *this;
  }

  void* get() const { return block_; }
  void reset(void* block = nullptr) {
    if (block_ != nullptr) {
      // Freeing keeps the last error of whatever failed before it.
      const DWORD error = GetLastError();
      LocalFree(block_);
      SetLastError(error);
    }
    block_ = block;
  }

 private:
  void* block_ = nullptr;
};

}  // namespace virtual_printer
