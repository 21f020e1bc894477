#include <winsim/handles.h>

#include <vector>

namespace winsim {

HANDLE HandleTable::insert(std::shared_ptr<KernelObject> object, ACCESS_MASK access) {
  // Windows hands out multiples of four; values stay unique for the life of the table.
  uintptr_t value = next_;
  next_ += 4;
  entries_[value] = Entry{std::move(object), access};
  return reinterpret_cast<HANDLE>(value);
}

const HandleTable::Entry* HandleTable::find(HANDLE handle) const {
  auto it = entries_.find(reinterpret_cast<uintptr_t>(handle));
  return it == entries_.end() ? nullptr : &it->second;
}

bool HandleTable::close(HANDLE handle) {
  auto it = entries_.find(reinterpret_cast<uintptr_t>(handle));
  if (it == entries_.end()) return false;
  // Release the object after the entry is gone, so that its destructor sees a
  // consistent table.
  std::shared_ptr<KernelObject> object = std::move(it->second.object);
  entries_.erase(it);
  object.reset();
  return true;
}

void HandleTable::close_all() {
  std::vector<std::shared_ptr<KernelObject>> objects;
  for (auto& [value, entry] : entries_) objects.push_back(std::move(entry.object));
  entries_.clear();
  objects.clear();
}

}  // namespace winsim
