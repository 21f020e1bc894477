// Mode 1 through the helper's real entry: exit code, failure lines in order, and the machine
// afterwards. The process's exit code is the cleanup's answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "cleanup_rig.h"

namespace {

class VirtualPrinterOnly : public ::testing::Test, protected CleanupRig {};

TEST_F(VirtualPrinterOnly, NothingInstalledEndsAfterThePostconditionsWithoutTouchingTheSpooler) {
  CleanupRun run = RunVirtualPrinterOnly();
  EXPECT_EQ(run.helper.exit_code, 0u);
  EXPECT_EQ(run.helper.log, (Lines{Opening(), Closing(0)}));
  EXPECT_TRUE(run.helper.debug.empty());
  EXPECT_EQ(CallsOf(run, "OpenSCManagerW"), 0u);
}

// Without an owner marker the spooler is not started, so a stopped one cannot show that no
// queue, driver or port is left: the probes fail and the ownerless recovery decides.
TEST_F(VirtualPrinterOnly, NothingInstalledWithTheSpoolerStoppedIsLeftToTheOwnerlessRecovery) {
  Spooler().set_state(SERVICE_STOPPED);
  CleanupRun run = RunVirtualPrinterOnly();
  EXPECT_EQ(run.helper.exit_code, 11u);
  EXPECT_EQ(run.helper.debug, (Lines{Failure(L"OpenPrinterW", 1722), Failure(L"EnumPrinterDriversW(size)", 1722),
                                     Failure(L"EnumPortsW(component probe size)", 1722),
                                     Failure(L"RecoverOwnerlessLegacy", 50)}));
  EXPECT_EQ(CallsOf(run, "OpenSCManagerW"), 0u);
  EXPECT_EQ(Spooler().state(), static_cast<DWORD>(SERVICE_STOPPED));
}

class VirtualPrinterOnlySpooler : public ::testing::TestWithParam<DWORD>, protected CleanupRig {};

TEST_P(VirtualPrinterOnlySpooler, CompleteSetIsRemovedAndTheSpoolerEndsAsItWas) {
  Install();
  Spooler().set_state(GetParam());
  CleanupRun run = RunVirtualPrinterOnly();
  EXPECT_EQ(run.helper.exit_code, 0u);
  EXPECT_EQ(run.helper.log, (Lines{Opening(), Closing(0)}));
  EXPECT_EQ(Present(), Lines{});
  EXPECT_EQ(Spooler().state(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(OriginalStates, VirtualPrinterOnlySpooler,
                         ::testing::Values(SERVICE_STOPPED, SERVICE_RUNNING, SERVICE_PAUSED),
                         [](const auto& info) {
                           return std::string(info.param == SERVICE_STOPPED   ? "Stopped"
                                              : info.param == SERVICE_RUNNING ? "Running"
                                                                              : "Paused");
                         });

// Installations the cleanup refuses or cannot read: nothing is removed. Refusals for the
// owner come before the spooler is touched; conflicts after it was prepared and restored.
struct Refusal {
  const char* what;
  std::function<void(winsim::VirtualPrinterSetup&, CleanupRig&)> arrange;
  DWORD exit_code;
  Lines failures;
  bool spooler_touched;
};

class VirtualPrinterOnlyRefuses : public ::testing::TestWithParam<Refusal>, protected CleanupRig {};

TEST_P(VirtualPrinterOnlyRefuses, LeavesEverythingInPlace) {
  const Refusal& c = GetParam();
  winsim::VirtualPrinterSetup setup;
  c.arrange(setup, *this);
  Install(setup);
  Spooler().set_state(SERVICE_STOPPED);
  const std::vector<std::wstring> before = Present();
  CleanupRun run = RunVirtualPrinterOnly();
  EXPECT_EQ(run.helper.exit_code, c.exit_code);
  Lines log = {Opening()};
  log.insert(log.end(), c.failures.begin(), c.failures.end());
  log.push_back(Closing(c.exit_code));
  EXPECT_EQ(run.helper.log, log);
  EXPECT_EQ(Present(), before);
  EXPECT_EQ(Spooler().state(), static_cast<DWORD>(SERVICE_STOPPED));
  EXPECT_EQ(CallsOf(run, "OpenSCManagerW") > 0, c.spooler_touched);
}

void Conforming(winsim::VirtualPrinterSetup&, CleanupRig&) {}

Lines Conflict(const std::wstring& step, DWORD error) {
  return {Failure(step, error), Failure(L"CleanupContractConflict", 13)};
}

INSTANTIATE_TEST_SUITE_P(
    Installations, VirtualPrinterOnlyRefuses,
    ::testing::Values(
        Refusal{"OwnerElsewhere",
                [](winsim::VirtualPrinterSetup& s, CleanupRig& rig) {
                  rig.fs.create_directory(L"C:\\Other\\ZELT");
                  s.owner_install_path = L"C:\\Other\\ZELT";
                },
                10,
                {Failure(L"CompareDirectoryIdentity", 17), Failure(L"OwnerInstallDirectoryMismatch", 1307)},
                false},
        Refusal{"OwnerManagedByWindowsInstaller",
                [](winsim::VirtualPrinterSetup& s, CleanupRig&) {
                  s.owner_product_code = L"{6C1F2D0E-8F4B-4B7A-9E55-2E3F4A5B6C7D}";
                },
                10,
                {Failure(L"OwnerManagedByWindowsInstaller", 5)},
                false},
        Refusal{"UnreadableOwnerMarker",
                [](winsim::VirtualPrinterSetup& s, CleanupRig&) { s.owner_version = L"1.0"; },
                11,
                {Failure(L"ValidateOwnerMarkerContract", 13), Failure(L"ReadOwnerInstallPath", 13)},
                false},
        Refusal{"QueueOnAnotherPort",
                [](winsim::VirtualPrinterSetup& s, CleanupRig&) { s.queue_port = L"LPT1:"; }, 10,
                Conflict(L"QueueContractMismatch", 13), true},
        Refusal{"SharedQueue", [](winsim::VirtualPrinterSetup& s, CleanupRig&) { s.queue_shared = true; }, 10,
                Conflict(L"QueueContractMismatch", 13), true},
        Refusal{"AnotherDriverVersion", [](winsim::VirtualPrinterSetup& s, CleanupRig&) { s.driver_version = 4; },
                10, Conflict(L"DriverContractMismatch", 13), true},
        Refusal{"AnotherQueueOnTheDriver",
                [](winsim::VirtualPrinterSetup& s, CleanupRig&) { s.other_queue_uses_driver = true; }, 10,
                Conflict(L"UnexpectedQueueUsesPrinterDriver", 3001), true},
        Refusal{"AnotherQueueOnThePort",
                [](winsim::VirtualPrinterSetup& s, CleanupRig&) { s.other_queue_uses_port = true; }, 10,
                Conflict(L"UnexpectedQueueUsesPrinterPort", 3001), true},
        Refusal{"PortOfAnotherMonitor",
                [](winsim::VirtualPrinterSetup& s, CleanupRig&) { s.port_monitor = L"Local Port"; }, 10,
                Conflict(L"PortContractMismatch", 13), true},
        Refusal{"MonitorKeyWithASecondValue",
                [](winsim::VirtualPrinterSetup& s, CleanupRig&) { s.monitor_key_extra_value = true; }, 10,
                Conflict(L"MonitorContractMismatch", 13), true},
        Refusal{"RunValueWithAnArgument",
                [](winsim::VirtualPrinterSetup& s, CleanupRig&) { s.run_arguments = L"/background"; }, 10,
                Conflict(L"RunContractMismatch", 13), true},
        Refusal{"DirectoryNamedLikeTheGhostscriptLibrary",
                [](winsim::VirtualPrinterSetup& s, CleanupRig&) { s.directories_instead_of_files = {L"gsdll64.dll"}; },
                10, Conflict(L"GhostscriptPayloadContractMismatch", 13), true},
        Refusal{"FourthFileInTheDriverDirectory",
                [](winsim::VirtualPrinterSetup& s, CleanupRig&) { s.driver_directory_fourth_file = true; }, 10,
                Conflict(L"DriverDirectoryContractMismatch", 13), true},
        Refusal{"OwnerMarkerInThe32BitView",
                [](winsim::VirtualPrinterSetup& s, CleanupRig&) { s.owner_marker_32bit = true; }, 10,
                Conflict(L"Unexpected32BitOwnerMarker", 1307), true}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(VirtualPrinterOnly, OwnerNamingTheTargetThroughAJunctionIsTheTarget) {
  fs.create_junction(L"C:\\ZELTLink", kInstallDirectory);
  winsim::VirtualPrinterSetup setup;
  setup.owner_install_path = L"C:\\ZELTLink";
  Install(setup);
  CleanupRun run = RunVirtualPrinterOnly();
  EXPECT_EQ(run.helper.exit_code, 0u);
  EXPECT_TRUE(run.helper.debug.empty());
  EXPECT_EQ(Present(), Lines{});
}

// Until ownerless recovery exists its operation answers 11, and nothing is removed.
TEST_F(VirtualPrinterOnly, LeftoverWithoutOwnerMarkerGoesToTheOwnerlessRecovery) {
  fs.create_file(std::wstring(kInstallDirectory) + L"\\gsdll64.dll", "MZ");
  CleanupRun run = RunVirtualPrinterOnly();
  EXPECT_EQ(run.helper.exit_code, 11u);
  EXPECT_EQ(run.helper.log, (Lines{Opening(), Failure(L"RecoverOwnerlessLegacy", 50), Closing(11)}));
  EXPECT_EQ(Present(), Lines{L"gsdll64.dll"});
  EXPECT_EQ(CallsOf(run, "OpenSCManagerW"), 0u);
}

TEST_F(VirtualPrinterOnly, ReadOnlyPayloadIsRemoved) {
  Install();
  const std::wstring ghostscript = std::wstring(kInstallDirectory) + L"\\gsdll64.dll";
  fs.set_attributes(ghostscript, FILE_ATTRIBUTE_READONLY);
  CleanupRun run = RunVirtualPrinterOnly();
  EXPECT_EQ(run.helper.exit_code, 0u);
  EXPECT_TRUE(run.helper.debug.empty());
  EXPECT_EQ(Present(), Lines{});
}

TEST_F(VirtualPrinterOnly, DriverStillInUseAfterTheRestartEndsWithTwelve) {
  winsim::VirtualPrinterSetup setup;
  setup.driver_in_use_restarts = 1;
  Install(setup);
  CleanupRun run = RunVirtualPrinterOnly();
  EXPECT_EQ(run.helper.exit_code, 12u);
  EXPECT_EQ(run.helper.log, (Lines{Opening(), Failure(L"DeletePrinterDriverExW", 3001), Closing(12)}));
  EXPECT_EQ(Present(), (Lines{L"driver", L"port", L"monitor", L"monitor key", L"ZELTPort.dll", L"ZELTPortUI.dll",
                              L"zelttray.exe", L"gsdll64.dll", L"driver directory", kOwnerMarkerPiece}));
  EXPECT_EQ(Spooler().state(), static_cast<DWORD>(SERVICE_RUNNING));
}

TEST_F(VirtualPrinterOnly, SystemDllsLockedForTwoSecondsAfterTheStopGoOnALaterAttempt) {
  winsim::VirtualPrinterSetup setup;
  setup.monitor_dlls_locked_after_stop_ms = 2'000;
  Install(setup);
  CleanupRun run = RunVirtualPrinterOnly();
  EXPECT_EQ(run.helper.exit_code, 0u);
  // Each refused attempt reports its deletion; none reports the step.
  ASSERT_FALSE(run.helper.debug.empty());
  for (const std::wstring& line : run.helper.debug) EXPECT_EQ(line, Failure(L"DeleteFileW", 5));
  EXPECT_LT(run.helper.debug.size(), 26u);
  EXPECT_EQ(Present(), Lines{});
}

TEST_F(VirtualPrinterOnly, OnlyTheTargetsTrayIsEnded) {
  Install();
  winsim::ProcessSpec tray;
  tray.image_path = std::wstring(kInstallDirectory) + L"\\zelttray.exe";
  winsim::Process& owned = machine.create_process(tray);
  fs.create_file(L"C:\\Other\\ZELT\\zelttray.exe", "MZ");
  tray.image_path = L"C:\\Other\\ZELT\\zelttray.exe";
  winsim::Process& other = machine.create_process(tray);
  CleanupRun run = RunVirtualPrinterOnly();
  EXPECT_EQ(run.helper.exit_code, 0u);
  EXPECT_TRUE(run.helper.debug.empty());
  EXPECT_FALSE(owned.alive);
  EXPECT_TRUE(other.alive);
  EXPECT_EQ(Present(), Lines{});
}

// The queue is checked again right before it is deleted: moved to another port while the
// tray took its time to end, it is left alone.
TEST_F(VirtualPrinterOnly, QueueMovedToAnotherPortAfterTheInspectionIsNotDeleted) {
  Install();
  winsim::ProcessSpec tray;
  tray.image_path = std::wstring(kInstallDirectory) + L"\\zelttray.exe";
  tray.ignores_termination_for_ms = 1'000;
  machine.create_process(tray);
  machine.clock().schedule_in(500, [this] {
    machine.component<winsim::Spooler>().find_queue(L"ZELT Printer")->port_name = L"LPT1:";
  });
  CleanupRun run = RunVirtualPrinterOnly();
  EXPECT_EQ(run.helper.exit_code, 10u);
  const std::wstring mismatch = Failure(L"PrinterQueueContractMismatchBeforeDeletion", 13);
  EXPECT_EQ(run.helper.log, (Lines{Opening(), mismatch, mismatch, mismatch, Failure(L"DeletePrinterQueue", 31),
                                   Closing(10)}));
  std::vector<std::wstring> left = kCompleteSet;
  left.erase(std::find(left.begin(), left.end(), L"run value"));
  EXPECT_EQ(Present(), left);
  EXPECT_EQ(Spooler().state(), static_cast<DWORD>(SERVICE_RUNNING));
}

TEST_F(VirtualPrinterOnly, OwnerMarkerThatCannotBeDeletedRestoresTheSpoolerASecondTime) {
  Install();
  Spooler().set_state(SERVICE_STOPPED);
  machine.faults().fail_when(
      [](const winsim::CallRecord& call) { return call.function == "RegDeleteTreeW" && call.subject == L"VirtualPrinter"; },
      ERROR_ACCESS_DENIED);
  CleanupRun run = RunVirtualPrinterOnly();
  EXPECT_EQ(run.helper.exit_code, 12u);
  EXPECT_EQ(run.helper.log, (Lines{Opening(), Failure(L"RegDeleteTreeW(owner)", 5),
                                   Failure(L"RegOpenKeyExW(owner verification)", 183), Failure(L"DeleteOwnerMarker", 31),
                                   Closing(12)}));
  EXPECT_EQ(Present(), Lines{kOwnerMarkerPiece});
  EXPECT_EQ(Spooler().state(), static_cast<DWORD>(SERVICE_STOPPED));
  // The second restore reads the spooler again after the failed deletion.
  size_t failed_deletion = run.calls.size();
  for (size_t i = 0; i < run.calls.size(); ++i)
    if (run.calls[i].function == "RegDeleteTreeW" && run.calls[i].failed) failed_deletion = i;
  ASSERT_LT(failed_deletion, run.calls.size());
  size_t queries_after = 0;
  for (size_t i = failed_deletion; i < run.calls.size(); ++i)
    if (run.calls[i].function == "QueryServiceStatusEx") ++queries_after;
  EXPECT_GT(queries_after, 0u);
}

TEST_F(VirtualPrinterOnly, SpoolerThatCannotBePausedAgainEndsWithThirteenAndKeepsTheMarker) {
  Install();
  Spooler().set_state(SERVICE_PAUSED);
  Spooler().pause.pending_ms = std::nullopt;
  CleanupRun run = RunVirtualPrinterOnly();
  EXPECT_EQ(run.helper.exit_code, 13u);
  EXPECT_EQ(run.helper.log,
            (Lines{Opening(), Failure(L"waitForServiceState", 1460), Failure(L"WaitForStableSpoolerState", 1460),
                   Failure(L"VerifyRestoredSpoolerState", 5023), Failure(L"RestoreOriginalSpoolerState", 31),
                   Closing(13)}));
  EXPECT_EQ(Present(), Lines{kOwnerMarkerPiece});
}

}  // namespace
