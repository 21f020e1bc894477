#include <winsim/machine.h>
#include <winsim/registry.h>
#include <winsim/services.h>
#include <winsim/spooler.h>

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
  if (!started(state, previous_state)) return;
  ++run_;
  reload_monitors();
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
}

PrintQueue& Spooler::add_queue(PrintQueue queue) { return put_unique(queues_, std::move(queue)); }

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
  return put_unique(monitors_, std::move(monitor));
}

bool Spooler::remove_queue(std::wstring_view name) { return erase_named(queues_, name); }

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
  return true;
}

PrintQueue* Spooler::find_queue(std::wstring_view name) {
  auto it = std::find_if(queues_.begin(), queues_.end(), [&](const PrintQueue& q) { return iequals(q.name, name); });
  return it == queues_.end() ? nullptr : &*it;
}

PortMonitor* Spooler::find_monitor(std::wstring_view name) {
  auto it =
      std::find_if(monitors_.begin(), monitors_.end(), [&](const PortMonitor& m) { return iequals(m.name, name); });
  return it == monitors_.end() ? nullptr : &*it;
}

}  // namespace winsim
