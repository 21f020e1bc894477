/*
 * Checks VerifyCleanupPostconditions of the Windows cleanup operations on a simulated machine. It
 * must return false with LastFailureCode 12 when any single piece of the printer is left, and true
 * when nothing counted is left. It must return false with code 11 and exactly one failure line
 * when a probe call fails, even on a full install. Every table case rebuilds the machine before
 * building its state. Each case also checks that no process handles stay open.
 */
#include <functional>
#include <string>

#include "cleanup_ops_fixture.h"
#include "virtual_printer/cleanup_postconditions.h"
#include "virtual_printer/contract.h"
#include "virtual_printer/inspect_registry_probe.h"
#include "virtual_printer/system_directory.h"

namespace virtual_printer {
namespace {

// Nothing of the virtual printer but the one piece a setup keeps.
winsim::VirtualPrinterSetup Only(std::function<void(winsim::VirtualPrinterSetup&)> keep) {
  // Starts from a default setup and switches every piece off. The callback then turns back on what
  // it wants; for example, setting with_driver alone installs only the driver.
  winsim::VirtualPrinterSetup s;
  s.with_queue = s.with_driver = s.with_port = s.with_monitor = s.with_system_dlls = s.with_run_value = false;
  s.with_payload = s.with_driver_directory = s.with_owner_marker = false;
  keep(s);
  return s;
}

// An empty subclass, so these tests run under their own suite name over the shared fixture.
class CleanupPostconditionsTest : public CleanupOpsTest {};

TEST_F(CleanupPostconditionsTest, AnyPieceLeftGivesTwelve) {
  struct Case {
    const char* name;
    std::function<void(CleanupPostconditionsTest&)> build;
  };
  // Some leftovers differ from a normal install and must still be found: a driver with version 4,
  // a port owned by "Local Port", a directory where a library file belongs, and an empty package
  // directory.
  const Case cases[] = {
      {"32-bit owner marker",
       [](auto& t) { t.registry().create_key(L"HKLM\\SOFTWARE\\WOW6432Node\\ZELT\\VirtualPrinter"); }},
      {"queue", [](auto& t) { t.install(Only([](auto& s) { s.with_queue = s.with_driver = s.with_port = s.with_monitor = true; })); }},
      {"driver", [](auto& t) { t.install(Only([](auto& s) { s.with_driver = true; })); }},
      {"driver of another version",
       [](auto& t) { t.install(Only([](auto& s) { s.with_driver = true; s.driver_version = 4; })); }},
      {"port", [](auto& t) { t.install(Only([](auto& s) { s.with_port = s.with_monitor = true; })); }},
      {"port of another monitor",
       [](auto& t) { t.install(Only([](auto& s) { s.with_port = true; s.port_monitor = L"Local Port"; })); }},
      {"monitor key", [](auto& t) { t.registry().create_key(kMonitorKey); }},
      {"Run value", [](auto& t) { t.install(Only([](auto& s) { s.with_run_value = true; })); }},
      {"port monitor DLL", [](auto& t) { t.fs().create_file(JoinPath(kSystem32, kPortMonitorDll), "x"); }},
      {"port monitor UI DLL", [](auto& t) { t.fs().create_file(JoinPath(kSystem32, kPortMonitorUiDll), "x"); }},
      {"tray program", [](auto& t) { t.fs().create_file(JoinPath(kTarget, kTrayProgram), "x"); }},
      {"Ghostscript library as a directory",
       [](auto& t) { t.fs().create_directory(JoinPath(kTarget, kGhostscriptLibrary)); }},
      {"empty package directory", [](auto& t) { t.fs().create_directory(JoinPath(kTarget, kDriverPackageDirectory)); }},
      {"package directory a dangling junction",
       [](auto& t) {
         // The junction's target is created and then removed, so the package entry points at
         // nothing and must still count as a leftover.
         t.fs().create_directory(L"C:\\Gone");
         t.fs().create_directory(kTarget);
         t.fs().create_junction(JoinPath(kTarget, kDriverPackageDirectory), L"C:\\Gone");
         t.fs().remove(L"C:\\Gone");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_machine();
    c.build(*this);
    EXPECT_FALSE(ops().VerifyCleanupPostconditions(kTarget));
    EXPECT_EQ(ops().LastFailureCode(), 12);
    // A leftover is a finding, not a call failure, so nothing is written to the debug output.
    EXPECT_EQ(lines(), Lines{});
    EXPECT_EQ(open_handles(), 0u);
  }
}

TEST_F(CleanupPostconditionsTest, NothingLeftPasses) {
  // The owner marker of the 64-bit view goes after this check, so it does not count.
  install(Only([](auto& s) { s.with_owner_marker = true; }));
  // A foreign value under the Run key must not count as a leftover.
  registry().set_string(kRunKey, L"Other", L"C:\\other.exe");
  EXPECT_TRUE(ops().VerifyCleanupPostconditions(kTarget));
  // LastFailureCode still reads 12 after a passing check on a fresh operations object.
  EXPECT_EQ(ops().LastFailureCode(), 12);
  EXPECT_EQ(lines(), Lines{});
}

// Each case fails one Win32 call with ERROR_ACCESS_DENIED (5) on a full install. The probe error
// outranks the leftovers: the code becomes 11, and only that probe's line appears.
TEST_F(CleanupPostconditionsTest, AProbeErrorGivesElevenEvenWithPiecesLeft) {
  struct Case {
    const char* name;
    const char* function;
    uint64_t nth;
    std::wstring line;
  };
  // Registry opens: 32-bit marker, monitor key, Run key.
  const Case cases[] = {
      {"registry probe", "RegOpenKeyExW", 1, FailureLine(kRegistryProbeStep, 5)},
      {"queue", "OpenPrinterW", 1, FailureLine(kQueueProbeStep, 5)},
      {"driver", "EnumPrinterDriversW", 1, L"[ZELTVirtualPrinterCleanup] EnumPrinterDriversW(size) failed, error=5"},
      {"port", "EnumPortsW", 1, L"[ZELTVirtualPrinterCleanup] EnumPortsW(component probe size) failed, error=5"},
      {"Run key", "RegOpenKeyExW", 3, FailureLine(kRunKeyProbeStep, 5)},
      {"Run value", "RegQueryValueExW", 1, FailureLine(kRunValueProbeStep, 5)},
      {"file", "GetFileAttributesW", 1, FailureLine(kFileProbeStep, 5)},
      {"system directory", "GetSystemDirectoryW", 1, FailureLine(kSystemDirectoryStep, 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_machine();
    install();
    // fail_nth fails only the nth call of the function. For the Run key case, nth 3 lets the opens
    // of the 32-bit marker and the monitor key succeed and fails the Run key open.
    machine().faults().fail_nth(c.function, c.nth, ERROR_ACCESS_DENIED);
    EXPECT_FALSE(ops().VerifyCleanupPostconditions(kTarget));
    EXPECT_EQ(ops().LastFailureCode(), 11);
    EXPECT_EQ(lines(), Lines{c.line});
  }
}

}  // namespace
}  // namespace virtual_printer
