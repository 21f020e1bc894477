#include <functional>
#include <string>
#include <vector>

#include "inspection_fixture.h"
#include "virtual_printer/contract_inspection.h"

namespace virtual_printer {
namespace {

using Result = ContractInspection;

class ContractInspectionTest : public InspectionTest {
 protected:
  Result inspect() { return InspectCleanupContract(kTarget, reporter()); }
};

TEST_F(ContractInspectionTest, NothingInstalledInspectsClean) {
  EXPECT_EQ(inspect(), Result::kClean);
  EXPECT_EQ(lines(), Lines{});
}

TEST_F(ContractInspectionTest, TheConformingSetInspectsCleanAndClosesWhatItOpened) {
  install();
  const size_t handles = open_handles();
  EXPECT_EQ(inspect(), Result::kClean);
  EXPECT_EQ(lines(), Lines{});
  EXPECT_EQ(open_handles(), handles);
}

struct Break {
  const char* name;
  std::function<void(winsim::VirtualPrinterSetup&)> knob;
  Lines expected;
};

TEST_F(ContractInspectionTest, EachBreakIsAConflictWithItsStep) {
  const Break breaks[] = {
      {"32-bit owner marker", [](auto& s) { s.owner_marker_32bit = true; },
       {FailureLine(L"Unexpected32BitOwnerMarker", 1307)}},
      {"shared queue", [](auto& s) { s.queue_shared = true; }, {FailureLine(L"QueueContractMismatch", 13)}},
      {"network queue", [](auto& s) { s.queue_network = true; }, {FailureLine(L"QueueContractMismatch", 13)}},
      {"queue on another port", [](auto& s) { s.queue_port = L"LPT1:"; },
       {FailureLine(L"QueueContractMismatch", 13)}},
      {"driver of version 4", [](auto& s) { s.driver_version = 4; }, {FailureLine(L"DriverContractMismatch", 13)}},
      {"second driver", [](auto& s) { s.second_driver = true; }, {FailureLine(L"DriverContractMismatch", 13)}},
      {"second queue on the driver", [](auto& s) { s.other_queue_uses_driver = true; },
       {FailureLine(L"UnexpectedQueueUsesPrinterDriver", 3001)}},
      // "LPT1:, zeltport:": the port in lower case among several.
      {"another queue on the port", [](auto& s) { s.other_queue_uses_port = true; },
       {FailureLine(L"UnexpectedQueueUsesPrinterPort", 3001)}},
      {"port of another monitor", [](auto& s) { s.port_monitor = L"Local Port"; },
       {FailureLine(L"PortContractMismatch", 13)}},
      {"monitor of another environment", [](auto& s) { s.monitor_environment = L"Windows NT x86"; },
       {FailureLine(L"MonitorContractMismatch", 13)}},
      {"monitor DLL elsewhere", [](auto& s) { s.monitor_dll = L"C:\\Program Files\\ZELT\\ZELTPort.dll"; },
       {FailureLine(L"MonitorContractMismatch", 13)}},
      {"monitor key with a second value", [](auto& s) { s.monitor_key_extra_value = true; },
       {FailureLine(L"MonitorContractMismatch", 13)}},
      {"monitor key with a subkey", [](auto& s) { s.monitor_key_subkey = true; },
       {FailureLine(L"MonitorContractMismatch", 13)}},
      {"Run value with an argument", [](auto& s) { s.run_arguments = L"/background"; },
       {FailureLine(L"RunContractMismatch", 13)}},
      {"Run value of another installation", [](auto& s) { s.run_program = L"C:\\Other\\zelttray.exe"; },
       {FailureLine(L"RunContractMismatch", 13)}},
      {"directory for ZELTPort.dll", [](auto& s) { s.directories_instead_of_files = {L"ZELTPort.dll"}; },
       {FailureLine(L"SystemPortDllContractMismatch", 13)}},
      {"directory for ZELTPortUI.dll", [](auto& s) { s.directories_instead_of_files = {L"ZELTPortUI.dll"}; },
       {FailureLine(L"SystemPortUiDllContractMismatch", 13)}},
      {"directory for zelttray.exe", [](auto& s) { s.directories_instead_of_files = {L"zelttray.exe"}; },
       {FailureLine(L"TrayPayloadContractMismatch", 13)}},
      {"directory for gsdll64.dll", [](auto& s) { s.directories_instead_of_files = {L"gsdll64.dll"}; },
       {FailureLine(L"GhostscriptPayloadContractMismatch", 13)}},
      {"package directory with a subdirectory", [](auto& s) { s.driver_directory_subdirectory = true; },
       {FailureLine(L"DriverDirectoryContractMismatch", 13)}},
      {"package directory with a fourth file", [](auto& s) { s.driver_directory_fourth_file = true; },
       {FailureLine(L"DriverDirectoryContractMismatch", 13)}},
      {"package directory with two of three files",
       [](auto& s) { s.driver_directory_missing = {L"ZELTPSDriver.cat"}; },
       {FailureLine(L"DriverDirectoryContractMismatch", 13)}},
  };
  for (const Break& b : breaks) {
    SCOPED_TRACE(b.name);
    fresh_machine();
    winsim::VirtualPrinterSetup setup;
    b.knob(setup);
    install(setup);
    EXPECT_EQ(InspectCleanupContract(kTarget, reporter()), Result::kConflict);
    EXPECT_EQ(lines(), b.expected);
  }
}

TEST_F(ContractInspectionTest, ConflictsAreAllReportedInOrder) {
  winsim::VirtualPrinterSetup setup;
  setup.owner_marker_32bit = true;
  setup.queue_shared = true;
  setup.other_queue_uses_driver = true;
  setup.run_arguments = L"/background";
  setup.directories_instead_of_files = {L"gsdll64.dll"};
  install(setup);
  EXPECT_EQ(inspect(), Result::kConflict);
  EXPECT_EQ(lines(), (Lines{FailureLine(L"Unexpected32BitOwnerMarker", 1307),
                            FailureLine(L"QueueContractMismatch", 13),
                            FailureLine(L"UnexpectedQueueUsesPrinterDriver", 3001),
                            FailureLine(L"RunContractMismatch", 13),
                            FailureLine(L"GhostscriptPayloadContractMismatch", 13)}));
}

TEST_F(ContractInspectionTest, WhatIsConformingBesideTheDefaults) {
  const Break clean[] = {
      {"package directory empty",
       [](auto& s) { s.driver_directory_missing = {L"ZELTPSDriver.inf", L"ZELTPSDriver.cat", L"ZELTPSDriver.ppd"}; },
       {}},
      {"monitor DLL named in another case", [](auto& s) { s.monitor_dll = L"zeltport.DLL"; }, {}},
      {"queue port in another case", [](auto& s) { s.queue_port = L"zeltport:"; }, {}},
      {"another installation's owner marker", [](auto& s) { s.owner_install_path = L"C:\\Other"; }, {}},
  };
  for (const Break& b : clean) {
    SCOPED_TRACE(b.name);
    fresh_machine();
    winsim::VirtualPrinterSetup setup;
    b.knob(setup);
    install(setup);
    EXPECT_EQ(InspectCleanupContract(kTarget, reporter()), Result::kClean);
    EXPECT_EQ(lines(), Lines{});
  }
}

TEST_F(ContractInspectionTest, APartlyRemovedPrinterInspectsClean) {
  const Break removed[] = {
      {"no queue", [](auto& s) { s.with_queue = false; }, {}},
      {"no driver", [](auto& s) { s.with_driver = false; }, {}},
      {"no port", [](auto& s) { s.with_port = false; }, {}},
      {"no monitor", [](auto& s) { s.with_monitor = false; }, {}},
      {"no system DLLs", [](auto& s) { s.with_system_dlls = false; }, {}},
      {"no Run value", [](auto& s) { s.with_run_value = false; }, {}},
      {"no payload", [](auto& s) { s.with_payload = false; }, {}},
      {"no package directory", [](auto& s) { s.with_driver_directory = false; }, {}},
      {"only the files left",
       [](auto& s) {
         s.with_queue = s.with_driver = s.with_port = s.with_monitor = s.with_run_value = false;
         s.with_owner_marker = false;
       },
       {}},
  };
  for (const Break& b : removed) {
    SCOPED_TRACE(b.name);
    fresh_machine();
    winsim::VirtualPrinterSetup setup;
    b.knob(setup);
    install(setup);
    EXPECT_EQ(InspectCleanupContract(kTarget, reporter()), Result::kClean);
    EXPECT_EQ(lines(), Lines{});
  }
}

TEST_F(ContractInspectionTest, EveryRowIsEvaluatedBeforeAnyIsReported) {
  // The monitor mismatches, the Run value cannot be read.
  winsim::VirtualPrinterSetup setup;
  setup.monitor_key_extra_value = true;
  setup.directories_instead_of_files = {L"gsdll64.dll"};
  install(setup);
  machine().faults().fail_when(
      [](const winsim::CallRecord& call) { return call.function == "RegQueryValueExW" && call.subject == L"ZELTTray"; },
      ERROR_ACCESS_DENIED);
  EXPECT_EQ(inspect(), Result::kError);
  // Rows after the failed one are not reported, though the Ghostscript row mismatches.
  EXPECT_EQ(lines(), (Lines{FailureLine(L"RegQueryValueExW(Run contract size)", 5),
                            FailureLine(L"MonitorContractMismatch", 13), FailureLine(L"RunContractMismatch", 31)}));
  // ... but it was inspected all the same.
  size_t gsdll_probes = 0;
  for (const auto& call : machine().trace().calls())
    if (call.function == "GetFileAttributesW" && call.subject.find(L"gsdll64.dll") != std::wstring::npos)
      ++gsdll_probes;
  EXPECT_EQ(gsdll_probes, 1u);
}

struct Fault {
  const char* function;
  uint64_t nth;
  Lines expected;
};

TEST_F(ContractInspectionTest, AFailingWindowsCallStopsTheInspectionWithAnError) {
  constexpr DWORD kError = RPC_S_SERVER_UNAVAILABLE;
  const Fault faults[] = {
      {"RegOpenKeyExW", 1, {FailureLine(L"RegOpenKeyExW(component probe)", kError)}},
      {"OpenPrinterW", 1,
       {FailureLine(L"OpenPrinterW(queue contract)", kError), FailureLine(L"QueueContractMismatch", 31)}},
      {"GetPrinterW", 1,
       {FailureLine(L"GetPrinterW(queue contract size)", kError), FailureLine(L"QueueContractMismatch", 31)}},
      {"GetPrinterW", 2,
       {FailureLine(L"GetPrinterW(queue contract)", kError), FailureLine(L"QueueContractMismatch", 31)}},
      {"EnumPrinterDriversW", 1, {FailureLine(L"EnumPrinterDriversW(size)", kError)}},
      {"EnumPrinterDriversW", 2, {FailureLine(L"EnumPrinterDriversW", kError)}},
      {"EnumPrintersW", 1, {FailureLine(L"EnumPrintersW(size)", kError)}},
      {"EnumPrintersW", 2, {FailureLine(L"EnumPrintersW", kError)}},
      {"EnumPrintersW", 3, {FailureLine(L"EnumPrintersW(port consumers size)", kError)}},
      {"EnumPrintersW", 4, {FailureLine(L"EnumPrintersW(port consumers)", kError)}},
      {"EnumPortsW", 1, {FailureLine(L"EnumPortsW(component probe size)", kError)}},
      {"EnumPortsW", 2, {FailureLine(L"EnumPortsW(component probe)", kError)}},
      {"GetSystemDirectoryW", 1, {}},
      {"EnumMonitorsW", 1,
       {FailureLine(L"EnumMonitorsW(contract size)", kError), FailureLine(L"MonitorContractMismatch", 31)}},
      {"EnumMonitorsW", 2,
       {FailureLine(L"EnumMonitorsW(contract)", kError), FailureLine(L"MonitorContractMismatch", 31)}},
      // The first RegOpenKeyExW is the owner marker probe.
      {"RegOpenKeyExW", 2,
       {FailureLine(L"RegOpenKeyExW(monitor contract)", kError), FailureLine(L"MonitorContractMismatch", 31)}},
      {"RegOpenKeyExW", 3,
       {FailureLine(L"RegOpenKeyExW(Run contract)", kError), FailureLine(L"RunContractMismatch", 31)}},
      {"GetFileAttributesW", 1,
       {FailureLine(L"GetFileAttributesW(payload contract)", kError),
        FailureLine(L"SystemPortDllContractMismatch", 31)}},
      {"GetFileAttributesW", 4,
       {FailureLine(L"GetFileAttributesW(payload contract)", kError),
        FailureLine(L"GhostscriptPayloadContractMismatch", 31)}},
      {"GetFileAttributesW", 5,
       {FailureLine(L"GetFileAttributesW(driver contract)", kError),
        FailureLine(L"DriverDirectoryContractMismatch", 31)}},
      {"GetFileAttributesW", 6,
       {FailureLine(L"GetFileAttributesW(driver child contract)", kError),
        FailureLine(L"DriverDirectoryContractMismatch", 31)}},
      {"FindFirstFileW", 1,
       {FailureLine(L"EnumerateDriverDirectoryContract", kError), FailureLine(L"DriverDirectoryContractMismatch", 31)}},
      {"FindNextFileW", 3,
       {FailureLine(L"EnumerateDriverDirectoryContract", kError), FailureLine(L"DriverDirectoryContractMismatch", 31)}},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(std::string(f.function) + " #" + std::to_string(f.nth));
    fresh_machine();
    install();
    const size_t handles = open_handles();
    machine().faults().fail_nth(f.function, f.nth, kError);
    EXPECT_EQ(InspectCleanupContract(kTarget, reporter()), Result::kError);
    EXPECT_EQ(lines(), f.expected);
    EXPECT_EQ(open_handles(), handles);
  }
}

}  // namespace
}  // namespace virtual_printer
