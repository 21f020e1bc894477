// Named objects and the mutex model.
#include <winsim/sync.h>

#include <winsim/machine.h>

namespace winsim {

Mutex::~Mutex() {
  if (!key.empty() && Machine::exists()) machine_.component<NamedObjects>().remove(key);
}

Waitable::Grab Mutex::try_acquire(Process& waiter) {
  if (owner_process == 0 || owner_process == waiter.id) {
    owner_process = waiter.id;
    ++recursion;
    return Grab::acquired;
  }
  Process* owner = machine_.find_process(owner_process);
  if (owner == nullptr || !owner->alive) {
    // The owner ended without releasing it.
    owner_process = waiter.id;
    recursion = 1;
    return Grab::abandoned;
  }
  return Grab::busy;
}

std::wstring NamedObjects::key_for(std::wstring_view name, DWORD session_id) {
  bool global = session_id == 0;
  if (name.starts_with(L"Global\\")) {
    global = true;
    name.remove_prefix(7);
  } else if (name.starts_with(L"Local\\")) {
    name.remove_prefix(6);
  }
  if (name.empty() || name.find(L'\\') != std::wstring_view::npos) return {};
  std::wstring key = global ? L"\\BaseNamedObjects\\"
                            : L"\\Sessions\\" + std::to_wstring(session_id) + L"\\BaseNamedObjects\\";
  return key + std::wstring(name);
}

std::shared_ptr<Mutex> NamedObjects::find(const std::wstring& key) const {
  auto it = objects_.find(key);
  return it == objects_.end() ? nullptr : it->second.lock();
}

void NamedObjects::remove(const std::wstring& key) {
  auto it = objects_.find(key);
  if (it != objects_.end() && it->second.expired()) objects_.erase(it);
}

}  // namespace winsim
