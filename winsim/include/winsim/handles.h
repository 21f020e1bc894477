// Kernel objects and a process's handle table.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <winsim/win32/types.h>

namespace winsim {

// Anything a handle can refer to. An object lives while a handle (or the model) holds it;
// its destructor is where it gives up what an open instance holds (share reservations,
// mutex ownership, ...).
class KernelObject {
 public:
  virtual ~KernelObject() = default;
  virtual const char* type_name() const = 0;
  // The self-relative security descriptor of objects that carry one (files, directories,
  // mutexes, ...); GetSecurityInfo and SetSecurityInfo work on it.
  virtual std::vector<uint8_t>* security_descriptor() { return nullptr; }
};

class HandleTable {
 public:
  struct Entry {
    std::shared_ptr<KernelObject> object;
    ACCESS_MASK access = 0;
  };

  HANDLE insert(std::shared_ptr<KernelObject> object, ACCESS_MASK access);
  const Entry* find(HANDLE handle) const;
  template <class T>
  std::shared_ptr<T> get(HANDLE handle) const {
    const Entry* e = find(handle);
    return e ? std::dynamic_pointer_cast<T>(e->object) : nullptr;
  }
  bool close(HANDLE handle);
  void close_all();
  size_t size() const { return entries_.size(); }

 private:
  std::map<uintptr_t, Entry> entries_;
  uintptr_t next_ = 0x40;
};

}  // namespace winsim
