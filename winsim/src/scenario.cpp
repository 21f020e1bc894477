#include <windows.h>

#include <winsim/scenario.h>

#include <stdexcept>

#include <winsim/filesystem.h>
#include <winsim/registry.h>
#include <winsim/security.h>
#include <winsim/services.h>

namespace winsim {

Scenario& Scenario::environment(std::wstring name, std::wstring value) {
  machine_.environment()[std::move(name)] = std::move(value);
  return *this;
}

Scenario& Scenario::local_time(const SYSTEMTIME& time) {
  // The clock keeps its tick count; the wall clock is moved so that now reads `time`.
  SYSTEMTIME now = machine_.clock().local_time();
  int64_t shift = ms_since_1601_from_systemtime(time) - ms_since_1601_from_systemtime(now);
  SYSTEMTIME boot = systemtime_from_ms_since_1601(
      ms_since_1601_from_systemtime(now) - static_cast<int64_t>(machine_.clock().now_ms()) + shift);
  machine_.clock().set_boot_local_time(boot);
  return *this;
}

Scenario& Scenario::drive(wchar_t letter, UINT type) {
  file_system(machine_).set_drive(letter, type);
  return *this;
}

Scenario& Scenario::directory(std::wstring_view path) {
  file_system(machine_).create_directory(path);
  return *this;
}

Scenario& Scenario::file(std::wstring_view path, std::string_view content, DWORD attributes) {
  file_system(machine_).create_file(path, content, attributes);
  return *this;
}

Scenario& Scenario::hard_link(std::wstring_view link, std::wstring_view existing) {
  file_system(machine_).create_hard_link(link, existing);
  return *this;
}

Scenario& Scenario::junction(std::wstring_view link, std::wstring_view target) {
  file_system(machine_).create_junction(link, target);
  return *this;
}

Scenario& Scenario::symlink(std::wstring_view link, std::wstring_view target, bool directory) {
  file_system(machine_).create_symlink(link, target, directory);
  return *this;
}

Scenario& Scenario::host_directory(std::wstring_view path, const std::string& host_directory) {
  file_system(machine_).mount_host_directory(path, host_directory);
  return *this;
}

Scenario& Scenario::security(std::wstring_view path, std::wstring_view sddl) {
  auto descriptor = security::from_sddl(sddl);
  if (!descriptor) throw std::invalid_argument("unusable security descriptor text: " + to_utf8(sddl));
  file_system(machine_).set_security(path, std::move(*descriptor));
  return *this;
}

Scenario& Scenario::registry_key(std::wstring_view path) {
  machine_.component<Registry>().create_key(path);
  return *this;
}

Scenario& Scenario::registry_string(std::wstring_view path, std::wstring_view name, std::wstring_view text,
                                    DWORD type) {
  machine_.component<Registry>().set_string(path, name, text, type);
  return *this;
}

Scenario& Scenario::registry_dword(std::wstring_view path, std::wstring_view name, DWORD value) {
  machine_.component<Registry>().set_dword(path, name, value);
  return *this;
}

Scenario& Scenario::registry_multi_string(std::wstring_view path, std::wstring_view name,
                                          const std::vector<std::wstring>& items) {
  machine_.component<Registry>().set_multi_string(path, name, items);
  return *this;
}

Scenario& Scenario::service(std::wstring_view name, DWORD state) {
  auto& scm = machine_.component<ServiceControlManager>();
  Service* service = scm.find(name);
  if (service == nullptr) service = &scm.add(std::wstring(name), state);
  service->set_state(state);
  return *this;
}

Scenario& Scenario::print_queue(PrintQueue queue) {
  machine_.component<Spooler>().add_queue(std::move(queue));
  return *this;
}

Scenario& Scenario::printer_driver(PrinterDriver driver) {
  machine_.component<Spooler>().add_driver(std::move(driver));
  return *this;
}

Scenario& Scenario::printer_port(PrinterPort port) {
  machine_.component<Spooler>().add_port(std::move(port));
  return *this;
}

Scenario& Scenario::port_monitor(PortMonitor monitor) {
  machine_.component<Spooler>().add_monitor(std::move(monitor));
  return *this;
}

Scenario& Scenario::print_queue_replacement(PrintQueue queue) {
  machine_.component<Spooler>().set_replacement(std::move(queue));
  return *this;
}

Scenario& Scenario::monitor_dlls_locked_after_stop(uint64_t ms) {
  machine_.component<Spooler>().set_images_held_after_stop(ms);
  return *this;
}

Scenario& Scenario::virtual_printer(const VirtualPrinterSetup& setup) {
  install_virtual_printer(machine_, setup);
  return *this;
}

Process& Scenario::process(const ProcessSpec& process_desc) { return machine_.create_process(process_desc); }

}  // namespace winsim
