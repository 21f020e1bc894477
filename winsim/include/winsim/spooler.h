// The print spooler of the simulated machine: queues, drivers, ports and port monitors. It
// answers only while the Spooler service runs, and it loads its monitors from the registry
// whenever the service starts: a monitor whose key is gone by then disappears with its ports.
// The registry is where monitors persist; the spooler's table is what it has loaded. While
// it runs, the spooler holds the DLL of every loaded monitor mapped (such a file cannot be
// deleted), and lets go of them when it stops, or a scripted time after.
//
// Removal follows Windows: a deleted queue goes once it has no jobs left (and, scripted,
// some time later; another queue of its name may then take its place), and a driver cannot
// be deleted while a queue uses it (scripted: for some spooler starts after that).
#pragma once

#include <winsim/text.h>
#include <winsim/win32/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace winsim {

class Machine;
struct FsNode;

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
  DWORD status = 0;  // PRINTER_STATUS_*; DeletePrinter adds PRINTER_STATUS_PENDING_DELETION
  DWORD jobs = 0;
  // Scripted: how long after DeletePrinter (and after its last job went) the queue lasts;
  // until then it is listed and opens, pending deletion.
  uint64_t deletion_delay_ms = 0;
  uint64_t id = 0;  // set by add_queue; printer handles name the queue by it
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

  // Scripted: -1, the driver is free once no queue uses it; N >= 0, it stays in use after
  // its last queue went until the spooler has started N + 1 times (1: still in use after
  // one restart).
  int in_use_restarts = -1;
  // Scripted: the next n deletions of the driver answer ERROR_BUSY.
  DWORD busy_answers = 0;
  // The spooler run in which its last queue went; 0 while none went.
  uint64_t unused_since_run = 0;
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

  // What DeletePrinter does: the queue is marked pending deletion and goes once it has no
  // jobs and its deletion delay has passed. False when there is no such queue.
  bool delete_queue(std::wstring_view name);
  // SetPrinterW's purge: the queue's jobs are gone; a pending deletion can go on.
  bool purge_jobs(std::wstring_view name);
  // The queue that appears when the queue of its name has been deleted (a replacement, as
  // another installer would add one).
  void set_replacement(PrintQueue queue);
  // A queue prints with the driver, or the driver is scripted to stay in use (in_use_restarts).
  bool driver_in_use(PrinterDriver& driver);

  // How long the monitor DLLs stay mapped after the spooler stops (0: they go with it).
  void set_images_held_after_stop(uint64_t ms) { images_held_after_stop_ms_ = ms; }
  // The monitor DLL's path: a bare name is in the system directory.
  std::wstring monitor_dll_path(const PortMonitor& monitor) const;

  PrintQueue* find_queue(std::wstring_view name);
  PrintQueue* find_queue(uint64_t id);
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
  // Maps the DLLs of the loaded monitors while the spooler runs and unmaps the others.
  void sync_images();
  void release_images();
  void finish_deletion(uint64_t queue_id);
  void schedule_deletion(const PrintQueue& queue);
  void erase_queue(std::vector<PrintQueue>::iterator it);

  struct HeldImage {
    std::wstring monitor;
    std::shared_ptr<FsNode> node;
  };

  Machine& machine_;
  std::vector<PrintQueue> queues_;
  std::vector<PrintQueue> replacements_;
  std::vector<HeldImage> held_images_;
  uint64_t images_held_after_stop_ms_ = 0;
  uint64_t next_queue_id_ = 1;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // scheduled actions outlive the spooler
  std::vector<PrinterDriver> drivers_;
  std::vector<PrinterPort> ports_;
  std::vector<PortMonitor> monitors_;
  MonitorSource monitor_source_;
  uint64_t run_ = 1;
};

}  // namespace winsim
