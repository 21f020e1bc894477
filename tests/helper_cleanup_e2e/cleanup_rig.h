// A simulated machine for runs of mode 1 through the helper's real entry, and what is left of
// the virtual printer afterwards. Usable outside a test as well (the sweep records a run
// before its cases exist).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include <winsim/filesystem.h>
#include <winsim/machine.h>
#include <winsim/registry.h>
#include <winsim/services.h>
#include <winsim/spooler.h>
#include <winsim/text.h>
#include <winsim/trace.h>
#include <winsim/virtual_printer_setup.h>

#include "../helper/helper_fixture.h"

inline constexpr wchar_t kSystemDirectory[] = L"C:\\Windows\\system32";
inline constexpr wchar_t kOwnerMarkerKey[] = L"HKLM\\SOFTWARE\\ZELT\\VirtualPrinter";
inline constexpr wchar_t kMonitorKey[] = L"HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\ZELT Port Monitor";
inline constexpr wchar_t kRunKey[] = L"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr wchar_t kOwnerMarkerPiece[] = L"owner marker";

struct CleanupRun {
  HelperRun helper;
  bool crashed = false;
  std::vector<winsim::CallRecord> calls;  // the Windows calls of the run's process, in order
};

class CleanupRig {
 public:
  CleanupRig() : fs(winsim::file_system(machine)) {
    fs.create_directory(kTempDirectory);
    fs.create_file(kHelperPath, "MZ");
  }

  void Install(const winsim::VirtualPrinterSetup& setup = {}) { winsim::install_virtual_printer(machine, setup); }
  winsim::Service& Spooler() { return machine.component<winsim::ServiceControlManager>().spooler(); }

  // Runs `--virtual-printer-only <target>` as a new process.
  CleanupRun RunVirtualPrinterOnly(const std::wstring& target = kInstallDirectory) {
    winsim::ProcessSpec process_desc;
    process_desc.image_path = kHelperPath;
    process_desc.command_line =
        QuoteArgument(kHelperPath) + L" " + QuoteArgument(L"--virtual-printer-only") + L" " + QuoteArgument(target);
    const size_t debug_before = machine.debug_output().size();
    const size_t trace_before = machine.trace().size();
    const winsim::RunResult result =
        machine.run(process_desc, [] { return static_cast<DWORD>(wWinMain(nullptr, nullptr, GetCommandLineW(), 0)); });
    CleanupRun run;
    run.crashed = result.crashed;
    run.helper.exit_code = result.exit_code;
    run.helper.process_id = result.process_id;
    if (std::optional<std::string> bytes = fs.read_file(kLogPath))
      for (const LogLine& line : ParseLog(*bytes))
        if (line.process_id == result.process_id) run.helper.log.push_back(line.message);
    const auto& debug = machine.debug_output();
    run.helper.debug.assign(debug.begin() + static_cast<std::ptrdiff_t>(debug_before), debug.end());
    const auto& calls = machine.trace().calls();
    for (size_t i = trace_before; i < calls.size(); ++i)
      if (calls[i].process_id == result.process_id) run.calls.push_back(calls[i]);
    return run;
  }

  // The pieces of the virtual printer still on the machine, by name, in a fixed order.
  std::vector<std::wstring> Present(const std::wstring& target = kInstallDirectory) {
    std::vector<std::wstring> present;
    winsim::Spooler& spooler = machine.component<winsim::Spooler>();
    winsim::Registry& registry = machine.component<winsim::Registry>();
    if (spooler.find_queue(L"ZELT Printer") != nullptr) present.push_back(L"queue");
    for (const winsim::PrinterDriver& driver : spooler.drivers())
      if (winsim::iequals(driver.name, L"ZELT Printer Driver")) {
        present.push_back(L"driver");
        break;
      }
    for (const winsim::PrinterPort& port : spooler.ports())
      if (winsim::iequals(port.name, L"ZELTPort:")) {
        present.push_back(L"port");
        break;
      }
    if (spooler.find_monitor(L"ZELT Port Monitor") != nullptr) present.push_back(L"monitor");
    if (registry.key_exists(kMonitorKey)) present.push_back(L"monitor key");
    if (registry.value(kRunKey, L"ZELTTray") != nullptr) present.push_back(L"run value");
    for (const wchar_t* name : {L"ZELTPort.dll", L"ZELTPortUI.dll"})
      if (fs.exists(std::wstring(kSystemDirectory) + L"\\" + name)) present.push_back(name);
    for (const wchar_t* name : {L"zelttray.exe", L"gsdll64.dll"})
      if (fs.exists(target + L"\\" + name)) present.push_back(name);
    if (fs.exists(target + L"\\driver")) present.push_back(L"driver directory");
    if (registry.key_exists(kOwnerMarkerKey)) present.push_back(kOwnerMarkerPiece);
    return present;
  }

  winsim::Machine machine;
  winsim::FileSystem& fs;
};

// Every piece of a complete installation, as Present names them.
inline const std::vector<std::wstring> kCompleteSet = {
    L"queue", L"driver", L"port", L"monitor", L"monitor key", L"run value", L"ZELTPort.dll",
    L"ZELTPortUI.dll", L"zelttray.exe", L"gsdll64.dll", L"driver directory", kOwnerMarkerPiece};

// How many calls of `function` the run made.
inline size_t CallsOf(const CleanupRun& run, std::string_view function) {
  size_t count = 0;
  for (const winsim::CallRecord& call : run.calls)
    if (call.function == function) ++count;
  return count;
}

inline std::wstring Failure(const std::wstring& step, DWORD error) {
  return L"[ZELTVirtualPrinterCleanup] " + step + L" failed, error=" + std::to_wstring(error);
}

inline std::wstring Opening(const std::wstring& target = kInstallDirectory) {
  return L"Mode=VirtualPrinterOnly TargetDirectory=\"" + target + L"\"";
}

inline std::wstring Closing(DWORD code) {
  return L"ExitCode=" + std::to_wstring(code) + L" LogPath=\"" + kLogPath + L"\"";
}
