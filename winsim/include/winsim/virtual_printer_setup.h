// A scenario step: the editor's virtual printer installed on the simulated machine as its
// installation package leaves it, for one target directory, in one call. By default every
// piece conforms; each knob breaks it one way, or leaves a piece out (a partly removed
// printer).
//
//   winsim::VirtualPrinterSetup setup;
//   setup.queue_shared = true;
//   winsim::install_virtual_printer(machine, setup);
#pragma once

#include <winsim/win32/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace winsim {

class Machine;

struct VirtualPrinterSetup {
  std::wstring target_directory = L"C:\\Program Files\\ZELT";

  // The pieces that exist.
  bool with_queue = true;
  bool with_driver = true;
  bool with_port = true;
  bool with_monitor = true;  // loaded by the spooler and registered under its key
  bool with_system_dlls = true;
  bool with_run_value = true;
  bool with_payload = true;  // the tray program and the Ghostscript library
  bool with_driver_directory = true;
  bool with_owner_marker = true;

  // The queue.
  bool queue_shared = false;
  bool queue_network = false;
  std::wstring queue_port = L"ZELTPort:";  // the queue's port list text
  bool other_queue_uses_driver = false;
  bool other_queue_uses_port = false;
  DWORD queue_jobs = 0;  // print jobs waiting in the queue
  // After DeletePrinter (and after its last job went) the queue lasts this long, pending
  // deletion: still listed and openable.
  uint64_t queue_deletion_delay_ms = 0;
  // Once the queue is deleted, another "ZELT Printer" appears in its place, printing to this
  // port or with this driver (the other one as in the contract). Both empty: none appears.
  std::wstring replacement_queue_port;
  std::wstring replacement_queue_driver;

  // The driver.
  DWORD driver_version = 3;
  bool second_driver = false;  // another "ZELT Printer Driver", of version 4, beside it
  // -1: the driver is free once its queue is gone. N >= 0: it stays in use until the spooler
  // has started N + 1 times after that (1: still in use after one restart).
  int driver_in_use_restarts = -1;
  DWORD driver_busy_answers = 0;  // the first n deletions of the driver answer ERROR_BUSY

  // The port: its monitor (another one is loaded as well when it differs).
  std::wstring port_monitor = L"ZELT Port Monitor";

  // The monitor and its registry key.
  std::wstring monitor_environment = L"Windows x64";
  std::wstring monitor_dll = L"ZELTPort.dll";
  bool monitor_key_extra_value = false;
  bool monitor_key_subkey = false;
  // The spooler maps the monitor's DLL while it runs (it cannot be deleted then); this keeps
  // it mapped for so long after each stop.
  uint64_t monitor_dlls_locked_after_stop_ms = 0;

  // The Run value: the quoted program, then the arguments if any. Empty program: the
  // target's tray program.
  std::wstring run_program;
  std::wstring run_arguments;

  // Payload files that are directories instead: any of "ZELTPort.dll", "ZELTPortUI.dll"
  // (system directory), "zelttray.exe", "gsdll64.dll" (target directory).
  std::vector<std::wstring> directories_instead_of_files;
  // The driver package directory.
  bool driver_directory_subdirectory = false;
  bool driver_directory_fourth_file = false;
  std::vector<std::wstring> driver_directory_missing;  // package file names left out

  // The owner marker.
  std::wstring owner_install_path;  // empty: the target directory
  std::wstring owner_version = L"1.0.0";
  std::wstring owner_product_code;  // set: the owner is managed by Windows Installer
  bool runtime_payload_complete = true;
  bool owner_marker_32bit = false;  // the marker in the 32-bit registry view as well
};

// Installs the virtual printer on `machine`: spooler objects, registry keys and values,
// files. The spooler's state is left alone.
void install_virtual_printer(Machine& machine, const VirtualPrinterSetup& setup = {});

}  // namespace winsim
