#include <winsim/filesystem.h>
#include <winsim/machine.h>
#include <winsim/mapped_images.h>
#include <winsim/registry.h>
#include <winsim/services.h>
#include <winsim/spooler.h>
#include <winspool.h>

#include <algorithm>

namespace winsim {

namespace {

template <class T>
T& put_unique(std::vector<T>& items, T item) {
  auto it = std::find_if(items.begin(), items.end(), [&](const T& x) { return iequals(x.name, item.name); });
  if (it != items.end()) {
    *it = std::move(item);
    return *it;
  }
  items.push_back(std::move(item));
  return items.back();
}

template <class T>
bool erase_named(std::vector<T>& items, std::wstring_view name) {
  auto it = std::find_if(items.begin(), items.end(), [&](const T& x) { return iequals(x.name, name); });
  if (it == items.end()) return false;
  items.erase(it);
  return true;
}

std::wstring monitor_key(std::wstring_view name) {
  std::wstring path = L"HKLM\\";
  path += Spooler::kMonitorsKey;
  if (!name.empty()) {
    path += L'\\';
    path += name;
  }
  return path;
}

bool started(DWORD state, DWORD previous_state) {
  bool was_down = previous_state == SERVICE_STOPPED || previous_state == SERVICE_START_PENDING;
  bool is_up = state != SERVICE_STOPPED && state != SERVICE_START_PENDING;
  return was_down && is_up;
}

// The service's process is gone: whatever it had loaded is unmapped.
bool ended(DWORD state, DWORD previous_state) {
  return state == SERVICE_STOPPED && previous_state != SERVICE_STOPPED;
}

bool uses_driver(const PrintQueue& queue, std::wstring_view driver) { return iequals(queue.driver_name, driver); }

}  // namespace

Spooler::Spooler(Machine& machine) : machine_(machine) {
  monitor_source_ = [this]() -> std::optional<std::vector<RegisteredMonitor>> {
    Registry& registry = machine_.component<Registry>();
    std::vector<RegisteredMonitor> registered;
    RegistryKey* monitors = registry.find_key(monitor_key({}));
    if (monitors == nullptr) return registered;
    for (const auto& [name, key] : monitors->subkeys()) {
      // A key without a DLL to load gives no monitor.
      std::optional<std::wstring> dll = registry.string_value(monitor_key(name), L"Driver");
      if (dll && !dll->empty()) registered.push_back({name, *dll});
    }
    return registered;
  };
  machine_.component<ServiceControlManager>().observe([this](Service& service, DWORD previous_state) {
    if (iequals(service.name(), ServiceControlManager::kSpoolerName))
      on_service_change(service.state(), previous_state);
  });
}

bool Spooler::available() {
  Service* service = machine_.component<ServiceControlManager>().find(ServiceControlManager::kSpoolerName);
  if (service == nullptr) return false;
  switch (service->state()) {
    case SERVICE_RUNNING:
    case SERVICE_PAUSED:
    case SERVICE_PAUSE_PENDING:
    case SERVICE_CONTINUE_PENDING:
      return true;
    default:
      return false;
  }
}

void Spooler::on_service_change(DWORD state, DWORD previous_state) {
  if (ended(state, previous_state)) release_images();
  if (!started(state, previous_state)) return;
  ++run_;
  reload_monitors();
}

std::wstring Spooler::monitor_dll_path(const PortMonitor& monitor) const {
  if (monitor.dll.find_first_of(L"\\/") != std::wstring::npos) return monitor.dll;
  auto& env = machine_.environment();
  auto root = env.find(std::wstring_view(L"SystemRoot"));
  return (root != env.end() ? root->second : std::wstring(L"C:\\Windows")) + L"\\system32\\" + monitor.dll;
}

void Spooler::sync_images() {
  MappedImages& images = machine_.component<MappedImages>();
  const bool up = available();
  // Unmap what no loaded monitor names any more (or everything, when down).
  for (auto it = held_images_.begin(); it != held_images_.end();) {
    if (!up || find_monitor(it->monitor) == nullptr) {
      images.unmap(*it->node);
      it = held_images_.erase(it);
    } else {
      ++it;
    }
  }
  if (!up) return;
  FileSystem& fs = file_system(machine_);
  for (const PortMonitor& monitor : monitors_) {
    bool held = std::any_of(held_images_.begin(), held_images_.end(),
                            [&](const HeldImage& h) { return iequals(h.monitor, monitor.name); });
    if (held) continue;
    FsLookup file = fs.lookup(monitor_dll_path(monitor), true);
    // A monitor whose DLL is not there maps nothing.
    if (file.error != 0 || !file.node || file.node->directory) continue;
    images.map(file.node);
    held_images_.push_back({monitor.name, file.node});
  }
}

void Spooler::release_images() {
  std::vector<HeldImage> held = std::move(held_images_);
  held_images_.clear();
  auto unmap = [this, held] {
    MappedImages& images = machine_.component<MappedImages>();
    for (const HeldImage& h : held) images.unmap(*h.node);
  };
  if (images_held_after_stop_ms_ == 0) {
    unmap();
    return;
  }
  std::weak_ptr<int> alive = alive_;
  machine_.clock().schedule_in(images_held_after_stop_ms_, [alive, unmap] {
    if (!alive.expired()) unmap();
  });
}

void Spooler::reload_monitors() {
  if (!monitor_source_) return;
  std::optional<std::vector<RegisteredMonitor>> registered = monitor_source_();
  if (!registered) return;
  std::vector<PortMonitor> loaded;
  for (const RegisteredMonitor& r : *registered) {
    PortMonitor m;
    m.name = r.name;
    m.dll = r.dll;
    if (const PortMonitor* known = find_monitor(r.name)) m.environment = known->environment;
    loaded.push_back(std::move(m));
  }
  monitors_ = std::move(loaded);
  std::erase_if(ports_, [this](const PrinterPort& p) { return find_monitor(p.monitor) == nullptr; });
  sync_images();
}

PrintQueue& Spooler::add_queue(PrintQueue queue) {
  queue.id = next_queue_id_++;
  return put_unique(queues_, std::move(queue));
}

void Spooler::erase_queue(std::vector<PrintQueue>::iterator it) {
  const std::wstring driver = it->driver_name;
  queues_.erase(it);
  if (std::any_of(queues_.begin(), queues_.end(), [&](const PrintQueue& q) { return uses_driver(q, driver); })) return;
  for (PrinterDriver& d : drivers_)
    if (iequals(d.name, driver)) d.unused_since_run = run_;
}

bool Spooler::delete_queue(std::wstring_view name) {
  PrintQueue* queue = find_queue(name);
  if (queue == nullptr) return false;
  if (queue->status & PRINTER_STATUS_PENDING_DELETION) return true;
  queue->status |= PRINTER_STATUS_PENDING_DELETION;
  if (queue->jobs == 0) schedule_deletion(*queue);
  return true;
}

bool Spooler::purge_jobs(std::wstring_view name) {
  PrintQueue* queue = find_queue(name);
  if (queue == nullptr) return false;
  const bool had_jobs = queue->jobs != 0;
  queue->jobs = 0;
  if (had_jobs && (queue->status & PRINTER_STATUS_PENDING_DELETION)) schedule_deletion(*queue);
  return true;
}

void Spooler::schedule_deletion(const PrintQueue& queue) {
  const uint64_t id = queue.id;
  if (queue.deletion_delay_ms == 0) {
    finish_deletion(id);
    return;
  }
  std::weak_ptr<int> alive = alive_;
  machine_.clock().schedule_in(queue.deletion_delay_ms, [this, alive, id] {
    if (!alive.expired()) finish_deletion(id);
  });
}

void Spooler::finish_deletion(uint64_t queue_id) {
  auto it = std::find_if(queues_.begin(), queues_.end(), [&](const PrintQueue& q) { return q.id == queue_id; });
  if (it == queues_.end()) return;
  const std::wstring name = it->name;
  erase_queue(it);
  auto replacement = std::find_if(replacements_.begin(), replacements_.end(),
                                  [&](const PrintQueue& q) { return iequals(q.name, name); });
  if (replacement == replacements_.end()) return;
  PrintQueue next = std::move(*replacement);
  replacements_.erase(replacement);
  add_queue(std::move(next));
}

void Spooler::set_replacement(PrintQueue queue) { put_unique(replacements_, std::move(queue)); }

bool Spooler::driver_in_use(PrinterDriver& driver) {
  if (std::any_of(queues_.begin(), queues_.end(), [&](const PrintQueue& q) { return uses_driver(q, driver.name); }))
    return true;
  if (driver.in_use_restarts < 0) return false;
  // A driver that never had a queue counts from the first time it is asked about.
  if (driver.unused_since_run == 0) driver.unused_since_run = run_;
  return run_ - driver.unused_since_run <= static_cast<uint64_t>(driver.in_use_restarts);
}

PrinterDriver& Spooler::add_driver(PrinterDriver driver) {
  auto it = std::find_if(drivers_.begin(), drivers_.end(), [&](const PrinterDriver& d) {
    return iequals(d.name, driver.name) && iequals(d.environment, driver.environment) && d.version == driver.version;
  });
  if (it != drivers_.end()) {
    *it = std::move(driver);
    return *it;
  }
  drivers_.push_back(std::move(driver));
  return drivers_.back();
}

PrinterPort& Spooler::add_port(PrinterPort port) { return put_unique(ports_, std::move(port)); }
PortMonitor& Spooler::add_monitor(PortMonitor monitor) {
  Registry& registry = machine_.component<Registry>();
  registry.create_key(monitor_key(monitor.name));
  registry.set_string(monitor_key(monitor.name), L"Driver", monitor.dll);
  std::wstring name = monitor.name;
  put_unique(monitors_, std::move(monitor));
  // A monitor added while the spooler runs is loaded at once, as AddMonitorW loads it.
  sync_images();
  return *find_monitor(name);
}

bool Spooler::remove_queue(std::wstring_view name) {
  auto it = std::find_if(queues_.begin(), queues_.end(), [&](const PrintQueue& q) { return iequals(q.name, name); });
  if (it == queues_.end()) return false;
  erase_queue(it);
  return true;
}

bool Spooler::remove_driver(std::wstring_view name, std::wstring_view environment) {
  return std::erase_if(drivers_, [&](const PrinterDriver& d) {
           return iequals(d.name, name) && iequals(d.environment, environment);
         }) > 0;
}

bool Spooler::remove_port(std::wstring_view name) { return erase_named(ports_, name); }

bool Spooler::remove_monitor(std::wstring_view name) {
  machine_.component<Registry>().delete_key(monitor_key(name));
  if (!erase_named(monitors_, name)) return false;
  std::erase_if(ports_, [&](const PrinterPort& p) { return iequals(p.monitor, name); });
  sync_images();
  return true;
}

PrintQueue* Spooler::find_queue(std::wstring_view name) {
  auto it = std::find_if(queues_.begin(), queues_.end(), [&](const PrintQueue& q) { return iequals(q.name, name); });
  return it == queues_.end() ? nullptr : &*it;
}

PrintQueue* Spooler::find_queue(uint64_t id) {
  auto it = std::find_if(queues_.begin(), queues_.end(), [&](const PrintQueue& q) { return q.id == id; });
  return it == queues_.end() ? nullptr : &*it;
}

PortMonitor* Spooler::find_monitor(std::wstring_view name) {
  auto it =
      std::find_if(monitors_.begin(), monitors_.end(), [&](const PortMonitor& m) { return iequals(m.name, name); });
  return it == monitors_.end() ? nullptr : &*it;
}

}  // namespace winsim
