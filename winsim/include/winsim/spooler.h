// The print spooler of the simulated machine: queues, drivers, ports and port monitors. It
// answers only while the Spooler service runs, and it loads its monitors from the registry
// whenever the service starts: a monitor whose key is gone by then disappears with its ports.
// The registry is where monitors persist; the spooler's table is what it has loaded.
#pragma once

#include <winsim/text.h>
#include <winsim/win32/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace winsim {

class Machine;

struct PrintQueue {
  std::wstring name;
  std::wstring share_name;
  std::wstring port_name;  // the port list text: names separated by commas
  std::wstring driver_name;
  std::wstring comment;
  std::wstring location;
  std::wstring separator_file;
  std::wstring print_processor = L"winprint";
  std::wstring datatype = L"RAW";
  std::wstring parameters;
  DWORD attributes = 0x40;  // PRINTER_ATTRIBUTE_LOCAL
  DWORD priority = 1;
  DWORD default_priority = 0;
  DWORD status = 0;
  DWORD jobs = 0;
};

struct PrinterDriver {
  std::wstring name;
  DWORD version = 3;
  std::wstring environment = L"Windows x64";
  std::wstring driver_path;
  std::wstring data_file;
  std::wstring config_file;
  std::wstring help_file;
  std::vector<std::wstring> dependent_files;
  std::wstring monitor_name;
  std::wstring default_datatype;
  std::vector<std::wstring> previous_names;
  FILETIME driver_date{};
  uint64_t driver_version = 0;
  std::wstring manufacturer;
  std::wstring oem_url;
  std::wstring hardware_id;
  std::wstring provider;
  std::wstring print_processor;
  std::wstring vendor_setup;
  std::vector<std::wstring> color_profiles;
  std::wstring inf_path;
  DWORD printer_driver_attributes = 0;
  std::vector<std::wstring> core_driver_dependencies;
  FILETIME min_inbox_driver_date{};
  uint64_t min_inbox_driver_version = 0;
};

struct PrinterPort {
  std::wstring name;
  std::wstring monitor;
  std::wstring description;
  DWORD type = 0x1;  // PORT_TYPE_WRITE
};

struct PortMonitor {
  std::wstring name;
  std::wstring environment = L"Windows x64";
  std::wstring dll;
};

class Spooler {
 public:
  static constexpr std::wstring_view kDefaultEnvironment = L"Windows x64";
  // Where the spooler finds its monitors: one key per monitor, its "Driver" value the DLL.
  static constexpr std::wstring_view kMonitorsKey = L"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors";

  // A monitor as the registry lists it.
  struct RegisteredMonitor {
    std::wstring name;
    std::wstring dll;
  };
  // The registered monitors, or nullopt when there is nothing to read. By default the
  // machine's registry under kMonitorsKey; a test may read from elsewhere.
  using MonitorSource = std::function<std::optional<std::vector<RegisteredMonitor>>()>;

  explicit Spooler(Machine& machine);
  Spooler(const Spooler&) = delete;
  Spooler& operator=(const Spooler&) = delete;

  // The spooler answers calls while its service's process runs and takes requests.
  bool available();
  // Changes with every start of the service; printer handles of an earlier run are stale.
  uint64_t run() const { return run_; }

  // The model, for tests and scenarios. Names are unique without regard to case; adding an
  // existing name replaces it (drivers: per name, environment and version).
  PrintQueue& add_queue(PrintQueue queue);
  PrinterDriver& add_driver(PrinterDriver driver);
  PrinterPort& add_port(PrinterPort port);
  // A loaded monitor, registered as AddMonitorW registers one: its key with the "Driver" value.
  PortMonitor& add_monitor(PortMonitor monitor);
  bool remove_queue(std::wstring_view name);
  // Every version of the driver in that environment.
  bool remove_driver(std::wstring_view name, std::wstring_view environment = kDefaultEnvironment);
  bool remove_port(std::wstring_view name);
  // The monitor with its key, and every port it serves.
  bool remove_monitor(std::wstring_view name);

  PrintQueue* find_queue(std::wstring_view name);
  PortMonitor* find_monitor(std::wstring_view name);
  std::vector<PrintQueue>& queues() { return queues_; }
  std::vector<PrinterDriver>& drivers() { return drivers_; }
  std::vector<PrinterPort>& ports() { return ports_; }
  std::vector<PortMonitor>& monitors() { return monitors_; }

  // What a start of the service does: the monitors become those the source lists (a known
  // monitor keeps its environment, its DLL is the registered one); ports of monitors that
  // are gone go with them. When the source has nothing to read, nothing changes.
  void reload_monitors();
  void set_monitor_source(MonitorSource source) { monitor_source_ = std::move(source); }

 private:
  void on_service_change(DWORD state, DWORD previous_state);

  Machine& machine_;
  std::vector<PrintQueue> queues_;
  std::vector<PrinterDriver> drivers_;
  std::vector<PrinterPort> ports_;
  std::vector<PortMonitor> monitors_;
  MonitorSource monitor_source_;
  uint64_t run_ = 1;
};

}  // namespace winsim
