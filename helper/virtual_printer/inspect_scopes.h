// Ownership of the printer handles, registry keys and search handles the inspections open:
// each is closed when its owner goes out of scope, on every path.
#pragma once

#include <windows.h>
#include <winspool.h>

#include <utility>

namespace virtual_printer {

namespace scope_detail {

template <class Handle, class Traits>
class ScopedResource {
 public:
  ScopedResource() = default;
  ~ScopedResource() { reset(); }
  ScopedResource(const ScopedResource&) = delete;
  ScopedResource& operator=(const ScopedResource&) = delete;
  ScopedResource(ScopedResource&& other) noexcept : handle_(std::exchange(other.handle_, Traits::Empty())) {}
  ScopedResource& operator=(ScopedResource&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, Traits::Empty());
    }
    return *this;
  }

  bool valid() const { return handle_ != Traits::Empty(); }
  Handle get() const { return handle_; }
  // For the Windows call that opens it; whatever was held is closed first.
  Handle* receive() {
    reset();
    return &handle_;
  }
  void reset() {
    if (valid()) {
      // Closing keeps the last error of whatever failed before it.
      const DWORD error = GetLastError();
      Traits::Close(handle_);
      SetLastError(error);
    }
    handle_ = Traits::Empty();
  }

 private:
  Handle handle_ = Traits::Empty();
};

struct PrinterTraits {
  static HANDLE Empty() { return nullptr; }
  static void Close(HANDLE handle) { ClosePrinter(handle); }
};
struct RegistryKeyTraits {
  static HKEY Empty() { return nullptr; }
  static void Close(HKEY key) { RegCloseKey(key); }
};
struct FindTraits {
  static HANDLE Empty() { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE handle) { FindClose(handle); }
};

}  // namespace scope_detail

using ScopedPrinterHandle = scope_detail::ScopedResource<HANDLE, scope_detail::PrinterTraits>;
using ScopedRegistryKey = scope_detail::ScopedResource<HKEY, scope_detail::RegistryKeyTraits>;
using ScopedFindHandle = scope_detail::ScopedResource<HANDLE, scope_detail::FindTraits>;

}  // namespace virtual_printer
