// Setting up a machine in a few lines: a fluent builder over the machine's subsystems, and
// the machine description, a JSON document with the same reach that the builder applies.
//
//   winsim::Scenario(machine)
//       .directory(L"C:\\Program Files\\ZELT")
//       .file(L"C:\\Program Files\\ZELT\\zelttray.exe", "MZ")
//       .junction(L"C:\\Link", L"C:\\Program Files\\ZELT")
//       .registry_dword(L"HKLM\\SOFTWARE\\ZELT\\VirtualPrinter", L"Installed", 1)
//       .service(L"Spooler", SERVICE_RUNNING);
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include <winsim/machine.h>
#include <winsim/spooler.h>
#include <winsim/virtual_printer_setup.h>

namespace winsim {

class Scenario {
 public:
  explicit Scenario(Machine& machine) : machine_(machine) {}

  Scenario& environment(std::wstring name, std::wstring value);
  Scenario& local_time(const SYSTEMTIME& time);

  // File system; missing parent directories are created.
  Scenario& drive(wchar_t letter, UINT type);
  Scenario& directory(std::wstring_view path);
  Scenario& file(std::wstring_view path, std::string_view content = {}, DWORD attributes = 0x20);
  Scenario& hard_link(std::wstring_view link, std::wstring_view existing);
  Scenario& junction(std::wstring_view link, std::wstring_view target);
  Scenario& symlink(std::wstring_view link, std::wstring_view target, bool directory);
  Scenario& host_directory(std::wstring_view path, const std::string& host_directory);
  Scenario& security(std::wstring_view path, std::wstring_view sddl);

  // Registry, in model paths ("HKLM\SOFTWARE\...", the 32-bit view under WOW6432Node).
  Scenario& registry_key(std::wstring_view path);
  Scenario& registry_string(std::wstring_view path, std::wstring_view name, std::wstring_view text, DWORD type = 1);
  Scenario& registry_dword(std::wstring_view path, std::wstring_view name, DWORD value);
  Scenario& registry_multi_string(std::wstring_view path, std::wstring_view name,
                                  const std::vector<std::wstring>& items);

  // Services: added when missing, then put into `state` at once.
  Scenario& service(std::wstring_view name, DWORD state);

  // Print spooler objects, as an installer would have added them.
  Scenario& print_queue(PrintQueue queue);
  Scenario& printer_driver(PrinterDriver driver);
  Scenario& printer_port(PrinterPort port);
  Scenario& port_monitor(PortMonitor monitor);
  // The queue that takes the name of a queue once that one is deleted.
  Scenario& print_queue_replacement(PrintQueue queue);
  // How long the spooler keeps its monitor DLLs mapped after it stops.
  Scenario& monitor_dlls_locked_after_stop(uint64_t ms);
  // The editor's complete virtual printer for a target directory, or a broken one.
  Scenario& virtual_printer(const VirtualPrinterSetup& setup = {});

  // A process record (a tray, Explorer, a lock holder) whose code does not run; the knobs of
  // ProcessSpec say when it ends and how it answers OpenProcess and TerminateProcess.
  Process& process(const ProcessSpec& process_desc);

  Machine& machine() { return machine_; }

 private:
  Machine& machine_;
};

// Applies a machine description (docs/machine-description.md) to `machine`. Throws
// std::invalid_argument naming the offending entry when the description is malformed.
void apply_machine_description(Machine& machine, const nlohmann::json& description);

// The process a description asks to run (its "run" section), over the defaults of ProcessSpec.
ProcessSpec run_spec_from_description(const nlohmann::json& description);

// Faults and crash points of a description's "faults" section, armed on `machine`.
void arm_description_faults(Machine& machine, const nlohmann::json& description);

// The machine as JSON: file system, registry, services, spooler, processes.
nlohmann::json describe_machine(Machine& machine);

}  // namespace winsim
