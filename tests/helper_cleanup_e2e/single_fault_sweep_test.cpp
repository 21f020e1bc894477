// The single-fault sweep over mode 1 removing a complete installation: the Windows calls of
// one clean run are recorded, then each of them fails once on a fresh machine. Every run must
// end without a crash, with an answer of the cleanup (or 1 when the invocation itself fails), the spooler as it was unless the answer
// says it could not be restored, and the owner marker kept while anything else is left.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "cleanup_rig.h"

namespace {

struct SweepCase {
  DWORD spooler_state = SERVICE_RUNNING;  // before the run
  std::string function;
  uint64_t occurrence = 0;  // the n-th call of the function in the run
  DWORD error = 0;
};

void PrintTo(const SweepCase& c, std::ostream* out) {
  *out << c.function << " call " << c.occurrence << " fails with " << c.error << ", spooler state " << c.spooler_state;
}

// An error each function can really answer; access denied where nothing more telling fits.
DWORD ErrorFor(const std::string& function) {
  static const std::map<std::string, DWORD> errors = {
      {"StartServiceW", ERROR_SERVICE_REQUEST_TIMEOUT},
      {"ControlService", ERROR_SERVICE_CANNOT_ACCEPT_CTRL},
      {"QueryServiceStatusEx", ERROR_INVALID_HANDLE},
      {"WaitForSingleObject", ERROR_INVALID_HANDLE},
      {"OpenPrinterW", RPC_S_SERVER_UNAVAILABLE},
      {"EnumPrintersW", RPC_S_SERVER_UNAVAILABLE},
      {"EnumPrinterDriversW", RPC_S_SERVER_UNAVAILABLE},
      {"EnumPortsW", RPC_S_SERVER_UNAVAILABLE},
      {"EnumMonitorsW", RPC_S_SERVER_UNAVAILABLE},
      {"GetPrinterW", RPC_S_SERVER_UNAVAILABLE},
      {"DeletePrinterDriverExW", RPC_S_SERVER_UNAVAILABLE},
      {"CreateToolhelp32Snapshot", ERROR_NOT_ENOUGH_MEMORY},
      {"DeleteFileW", ERROR_SHARING_VIOLATION},
      {"RemoveDirectoryW", ERROR_SHARING_VIOLATION},
      {"CreateFileW", ERROR_SHARING_VIOLATION},
      {"WriteFile", ERROR_DISK_FULL},
      {"GetSystemDirectoryW", ERROR_NOT_ENOUGH_MEMORY},
      {"ExpandEnvironmentStringsW", ERROR_NOT_ENOUGH_MEMORY},
  };
  const auto found = errors.find(function);
  return found != errors.end() ? found->second : ERROR_ACCESS_DENIED;
}

constexpr DWORD kSpoolerStates[] = {SERVICE_RUNNING, SERVICE_STOPPED, SERVICE_PAUSED};

std::string StateName(DWORD state) {
  return state == SERVICE_RUNNING ? "Running" : state == SERVICE_STOPPED ? "Stopped" : "Paused";
}

// A complete installation with its tray running and the spooler in `state`.
void Arrange(CleanupRig& rig, DWORD state) {
  rig.Install();
  rig.Spooler().set_state(state);
  winsim::ProcessSpec tray;
  tray.image_path = std::wstring(kInstallDirectory) + L"\\zelttray.exe";
  rig.machine.create_process(tray);
}

std::vector<SweepCase> RecordCleanRuns() {
  std::vector<SweepCase> cases;
  for (DWORD state : kSpoolerStates) {
    CleanupRig rig;
    Arrange(rig, state);
    const CleanupRun run = rig.RunVirtualPrinterOnly();
    if (run.helper.exit_code != 0) continue;  // CleanRunsRemoveEverything says why
    std::map<std::string, uint64_t> seen;
    for (const winsim::CallRecord& call : run.calls)
      cases.push_back({state, call.function, ++seen[call.function], ErrorFor(call.function)});
  }
  return cases;
}

TEST(SingleFaultSweep, CleanRunsRemoveEverything) {
  for (DWORD state : kSpoolerStates) {
    CleanupRig rig;
    Arrange(rig, state);
    const CleanupRun run = rig.RunVirtualPrinterOnly();
    EXPECT_EQ(run.helper.exit_code, 0u) << StateName(state);
    EXPECT_TRUE(run.helper.debug.empty()) << StateName(state);
    EXPECT_EQ(rig.Present(), Lines{}) << StateName(state);
  }
}

class SingleFault : public ::testing::TestWithParam<SweepCase> {};

TEST_P(SingleFault, EndsWithACleanupAnswerAndKeepsTheInvariants) {
  const SweepCase& c = GetParam();
  CleanupRig rig;
  Arrange(rig, c.spooler_state);
  rig.machine.faults().fail_nth(c.function, c.occurrence, c.error);
  const CleanupRun run = rig.RunVirtualPrinterOnly();

  ASSERT_FALSE(run.crashed);
  EXPECT_TRUE(std::any_of(run.calls.begin(), run.calls.end(), [](const auto& call) { return call.injected; }))
      << "the run no longer makes this call";
  const DWORD code = run.helper.exit_code;
  const std::vector<std::wstring> present = rig.Present();
  // 1: the invocation could not be validated, and the mode never ran.
  EXPECT_TRUE(code == 0 || code == 1 || (code >= 10 && code <= 13)) << code;
  if (code == 0) EXPECT_EQ(present, Lines{});
  if (code == 1) {
    EXPECT_EQ(present, kCompleteSet);
    EXPECT_EQ(CallsOf(run, "OpenSCManagerW"), 0u);
  }
  if (code != 13) EXPECT_EQ(rig.Spooler().state(), c.spooler_state);
  if (!present.empty()) EXPECT_EQ(present.back(), kOwnerMarkerPiece) << "pieces left without their owner";
}

INSTANTIATE_TEST_SUITE_P(CompleteRemoval, SingleFault, ::testing::ValuesIn(RecordCleanRuns()),
                         [](const ::testing::TestParamInfo<SweepCase>& info) {
                           return StateName(info.param.spooler_state) + "_" + info.param.function + "_" +
                                  std::to_string(info.param.occurrence);
                         });

}  // namespace
