// The base of every engine wrapper: one engine handle and whether the wrapper owns it.
#pragma once

#include <memory>

#include "framework/native_library.h"

namespace TarnFramework {

inline constexpr char kNullHandleMessage[] = "HANDLE cannot be null";

class FrameworkObject {
 public:
  FrameworkObject() = default;
  FrameworkObject(const FrameworkObject&) = delete;
  FrameworkObject& operator=(const FrameworkObject&) = delete;

  virtual void Dispose() {}
  virtual ~FrameworkObject() = default;

  // Adopts `handle`; with `owns` set the wrapper releases it. Throws std::invalid_argument
  // for 0.
  void SetHandle(Handle handle, int owns);
  Handle GetHandle() const { return handle_; }
  int OwnsHandle() const { return owns_; }

 protected:
  // Releases an owned handle through the class's delete_ export (one slot per class) and
  // forgets the handle in any case.
  template <class Self>
  void Release(const char* delete_export) {
    if (handle_ != 0 && owns_ != 0) {
      owns_ = 0;
      static const auto native = NativeFunction<void(Handle)>(delete_export);
      native(handle_);
    }
    handle_ = 0;
  }

  Handle handle_ = 0;
  int owns_ = 0;
};

// A new wrapper that owns `handle`, or empty for 0.
template <class T>
std::shared_ptr<T> Wrap(Handle handle) {
  if (handle == 0) return {};
  auto wrapper = std::make_shared<T>();
  wrapper->SetHandle(handle, 1);
  return wrapper;
}

}  // namespace TarnFramework

// Dispose and destructor of a concrete wrapper. A destructor cannot let an engine failure
// escape (it would end the host process), so a failed release leaves the handle to the engine.
#define TARN_WRAPPER_LIFETIME(Class, delete_export) \
  void Class::Dispose() { Release<Class>(delete_export); } \
  Class::~Class() {                                    \
    try {                                              \
      Class::Dispose();                                \
    } catch (...) {                                    \
    }                                                  \
  }
