// The cleanup flow's decisions: order, retries, failure lines, answers and spooler restores.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "scripted_operations.h"
#include "virtual_printer/cleanup_flow.h"
#include "virtual_printer/virtual_printer_only_mode.h"

namespace {

using virtual_printer::ContractInspection;
using virtual_printer::OwnerState;
using virtual_printer::RunCleanupFlow;

constexpr wchar_t kTarget[] = L"C:\\Program Files\\ZELT";
const std::wstring kWait = L"WaitBeforeRetry";
const std::wstring kRestore = L"RestoreOriginalSpoolerState";

// `operation` called `attempts` times with the retry delay between the calls.
Journal Attempts(const std::wstring& operation, int attempts) {
  Journal out;
  for (int i = 0; i < attempts; ++i) {
    if (i > 0) out.push_back(kWait);
    out.push_back(operation);
  }
  return out;
}

Journal Join(std::initializer_list<Journal> parts) {
  Journal out;
  for (const Journal& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// The calls of a run in which every step succeeds at once.
const Journal kCompleteRun = {
    L"ReadOwnerInstallPath", L"CompareDirectoryIdentity", L"PrepareSpoolerForCleanupInspection",
    L"InspectCleanupContract", L"TerminateOwnedTray", L"DeleteRunValue", L"DeletePrinterQueue",
    L"DeletePrinterPort", L"DeletePrinterDriver", L"StopSpooler", L"DeletePortMonitor", L"DeleteSystemDlls",
    L"StartSpooler", L"DeleteLocalPayload", L"VerifyCleanupPostconditions", kRestore, L"DeleteOwnerMarker"};

// The complete run's calls before `operation`'s first call.
Journal Before(const std::wstring& operation) {
  Journal out;
  for (const std::wstring& call : kCompleteRun) {
    if (call == operation) return out;
    out.push_back(call);
  }
  ADD_FAILURE() << "no such step";
  return out;
}

TEST(CleanupFlow, CompleteRunRemovesEverythingInOrderAndDeletesTheMarkerLast) {
  ScriptedOperations operations;
  EXPECT_EQ(RunCleanupFlow(kTarget, operations), 0);
  EXPECT_EQ(operations.journal, kCompleteRun);
  EXPECT_EQ(operations.compared, (std::vector<std::wstring>{L"C:\\Program Files\\ZELT", kTarget}));
  EXPECT_EQ(operations.targets, std::vector<std::wstring>(4, kTarget));
}

// Owner states that end the flow before the spooler is touched.
struct OwnerCase {
  const char* what;
  OwnerState owner;
  bool identity;
  bool postconditions;
  int32_t answer;
  Journal journal;
};

class CleanupFlowOwner : public ::testing::TestWithParam<OwnerCase> {};

TEST_P(CleanupFlowOwner, EndsWithoutTouchingTheSpooler) {
  const OwnerCase& c = GetParam();
  ScriptedOperations operations;
  operations.owner = c.owner;
  operations.owner_path = L"D:\\Elsewhere";
  operations.recovery_answer = 12;
  if (!c.identity) operations.FailAlways(L"CompareDirectoryIdentity");
  if (!c.postconditions) operations.FailAlways(L"VerifyCleanupPostconditions");
  EXPECT_EQ(RunCleanupFlow(kTarget, operations), c.answer);
  EXPECT_EQ(operations.journal, c.journal);
}

INSTANTIATE_TEST_SUITE_P(
    States, CleanupFlowOwner,
    ::testing::Values(
        OwnerCase{"NothingInstalled", OwnerState::kNoOwnerMarker, true, true, 0,
                  {L"ReadOwnerInstallPath", L"VerifyCleanupPostconditions"}},
        OwnerCase{"NoMarkerButLeftovers", OwnerState::kNoOwnerMarker, true, false, 12,
                  {L"ReadOwnerInstallPath", L"VerifyCleanupPostconditions", L"RecoverOwnerlessLegacy"}},
        OwnerCase{"OwnerElsewhere", OwnerState::kOwnedOutsideWindowsInstaller, false, true, 10,
                  {L"ReadOwnerInstallPath", L"CompareDirectoryIdentity",
                   Reported(L"OwnerInstallDirectoryMismatch", 1307)}},
        OwnerCase{"InstallerOwner", OwnerState::kOwnedByWindowsInstaller, true, true, 10,
                  {L"ReadOwnerInstallPath", L"CompareDirectoryIdentity",
                   Reported(L"OwnerManagedByWindowsInstaller", 5)}},
        OwnerCase{"InstallerOwnerElsewhere", OwnerState::kOwnedByWindowsInstaller, false, true, 10,
                  {L"ReadOwnerInstallPath", L"CompareDirectoryIdentity",
                   Reported(L"OwnerInstallDirectoryMismatch", 1307)}},
        OwnerCase{"UnreadableMarker", OwnerState::kUnreadable, true, true, 11,
                  {L"ReadOwnerInstallPath", Reported(L"ReadOwnerInstallPath", 13)}},
        OwnerCase{"StateOutsideTheEnumeration", static_cast<OwnerState>(7), true, true, 11,
                  {L"ReadOwnerInstallPath", Reported(L"ReadOwnerInstallPath", 13)}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(CleanupFlow, OwnerlessLeftoversAnswerWhatTheRecoveryAnswers) {
  for (int32_t recovery : {0, 10, 11, 12, 13}) {
    ScriptedOperations operations;
    operations.owner = OwnerState::kNoOwnerMarker;
    operations.recovery_answer = recovery;
    operations.FailAlways(L"VerifyCleanupPostconditions");
    EXPECT_EQ(RunCleanupFlow(kTarget, operations), recovery);
    EXPECT_EQ(operations.targets, std::vector<std::wstring>(2, kTarget));
  }
}

// Failures before the first removal: the spooler is restored, and a failed restore is 13.
struct EarlyCase {
  const char* what;
  std::function<void(ScriptedOperations&)> arrange;
  int32_t answer;
  Journal journal;  // from the preparation on
  std::wstring restore_failure_step;
};

class CleanupFlowEarly : public ::testing::TestWithParam<EarlyCase> {};

TEST_P(CleanupFlowEarly, RestoresTheSpooler) {
  const EarlyCase& c = GetParam();
  const Journal start = {L"ReadOwnerInstallPath", L"CompareDirectoryIdentity"};
  {
    ScriptedOperations operations;
    c.arrange(operations);
    EXPECT_EQ(RunCleanupFlow(kTarget, operations), c.answer);
    EXPECT_EQ(operations.journal, Join({start, c.journal}));
  }
  ScriptedOperations operations;
  c.arrange(operations);
  operations.FailAlways(kRestore);
  EXPECT_EQ(RunCleanupFlow(kTarget, operations), 13);
  EXPECT_EQ(operations.journal, Join({start, c.journal, {Reported(c.restore_failure_step, 31)}}));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, CleanupFlowEarly,
    ::testing::Values(
        EarlyCase{"PreparationFails",
                  [](ScriptedOperations& o) {
                    o.FailAlways(L"PrepareSpoolerForCleanupInspection");
                    o.failure_code = 12;
                  },
                  11,
                  {L"PrepareSpoolerForCleanupInspection", Reported(L"PrepareSpoolerForCleanupInspection", 31), kRestore},
                  L"RestoreSpoolerAfterPreparationFailure"},
        EarlyCase{"ContractConflict", [](ScriptedOperations& o) { o.contract = ContractInspection::kConflict; }, 10,
                  {L"PrepareSpoolerForCleanupInspection", L"InspectCleanupContract",
                   Reported(L"CleanupContractConflict", 13), kRestore},
                  L"RestoreSpoolerAfterCleanupFailure"},
        EarlyCase{"InspectionError", [](ScriptedOperations& o) { o.contract = ContractInspection::kError; }, 11,
                  {L"PrepareSpoolerForCleanupInspection", L"InspectCleanupContract",
                   Reported(L"InspectCleanupContract", 31), kRestore},
                  L"RestoreSpoolerAfterCleanupFailure"}),
    [](const auto& info) { return std::string(info.param.what); });

// A removal step that keeps failing: its attempts, the spooler started again where it may be
// stopped, the step line, the operations' failure code and the restore.
struct StepCase {
  std::wstring step;
  Journal attempts_and_recovery;  // from the step's first call to the step line
};

class CleanupFlowStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(CleanupFlowStep, FailsAtTheStepWithTheFailureCodeAndRestores) {
  const StepCase& c = GetParam();
  const Journal failed = Join({Before(c.step), c.attempts_and_recovery, {Reported(c.step, 31), kRestore}});
  for (int32_t code : {10, 11, 12}) {
    ScriptedOperations operations;
    operations.failure_code = code;
    operations.FailAlways(c.step);
    EXPECT_EQ(RunCleanupFlow(kTarget, operations), code);
    EXPECT_EQ(operations.journal, failed);
  }
  ScriptedOperations operations;
  operations.FailAlways(c.step);
  operations.Script(kRestore, {c.step == L"DeleteOwnerMarker", false});
  EXPECT_EQ(RunCleanupFlow(kTarget, operations), 13);
  EXPECT_EQ(operations.journal, Join({failed, {Reported(L"RestoreSpoolerAfterCleanupFailure", 31)}}));
}

// The spooler started again after a step that runs with it stopped; here the start succeeds.
const Journal kStartAgain = {L"StartSpooler"};

std::string StepName(const ::testing::TestParamInfo<StepCase>& info) {
  return std::string(info.param.step.begin(), info.param.step.end());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, CleanupFlowStep,
    ::testing::Values(StepCase{L"TerminateOwnedTray", {L"TerminateOwnedTray"}},
                      StepCase{L"DeleteRunValue", {L"DeleteRunValue"}},
                      StepCase{L"DeletePrinterQueue", Attempts(L"DeletePrinterQueue", 3)},
                      StepCase{L"DeletePrinterPort", Attempts(L"DeletePrinterPort", 3)},
                      StepCase{L"DeletePrinterDriver", {L"DeletePrinterDriver"}},
                      StepCase{L"StopSpooler", Join({{L"StopSpooler"}, kStartAgain})},
                      StepCase{L"DeletePortMonitor", Join({{L"DeletePortMonitor"}, kStartAgain})},
                      StepCase{L"DeleteSystemDlls", Join({Attempts(L"DeleteSystemDlls", 26), kStartAgain})},
                      StepCase{L"StartSpooler", Attempts(L"StartSpooler", 3)},
                      StepCase{L"DeleteLocalPayload", Attempts(L"DeleteLocalPayload", 3)},
                      StepCase{L"VerifyCleanupPostconditions", {L"VerifyCleanupPostconditions"}},
                      // The marker goes after the final restore: its failure restores a second time.
                      StepCase{L"DeleteOwnerMarker", {L"DeleteOwnerMarker"}}),
    StepName);

// A step that succeeds on its last attempt ends the run well; the delays sit only between
// attempts.
TEST(CleanupFlow, RetriedStepsSucceedOnTheirLastAttempt) {
  const struct {
    std::wstring step;
    int attempts;
  } cases[] = {{L"DeletePrinterQueue", 3},
               {L"DeletePrinterPort", 3},
               {L"DeleteSystemDlls", 26},
               {L"StartSpooler", 3},
               {L"DeleteLocalPayload", 3}};
  for (const auto& c : cases) {
    ScriptedOperations operations;
    operations.Script(c.step, std::vector<bool>(static_cast<size_t>(c.attempts - 1), false));
    EXPECT_EQ(RunCleanupFlow(kTarget, operations), 0);
    Journal expected = Before(c.step);
    Journal attempts = Attempts(c.step, c.attempts);
    expected.insert(expected.end(), attempts.begin(), attempts.end());
    Journal rest(kCompleteRun.begin() + static_cast<std::ptrdiff_t>(Before(c.step).size() + 1), kCompleteRun.end());
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(operations.journal, expected);
  }
}

TEST(CleanupFlow, SpoolerStartedAgainAfterAStoppedStepFailsEvenWhenTheStartsFail) {
  ScriptedOperations operations;
  operations.FailAlways(L"DeletePortMonitor");
  operations.FailAlways(L"StartSpooler");
  operations.failure_code = 11;
  EXPECT_EQ(RunCleanupFlow(kTarget, operations), 11);
  EXPECT_EQ(operations.journal, Join({Before(L"DeletePortMonitor"), {L"DeletePortMonitor"}, Attempts(L"StartSpooler", 3),
                                      {Reported(L"DeletePortMonitor", 31), kRestore}}));
}

TEST(CleanupFlow, StartAfterAStoppedStepEndsAtTheFirstSuccess) {
  ScriptedOperations operations;
  operations.FailAlways(L"StopSpooler");
  operations.Script(L"StartSpooler", {false, true});
  EXPECT_EQ(RunCleanupFlow(kTarget, operations), 12);
  EXPECT_EQ(operations.journal, Join({Before(L"StopSpooler"), {L"StopSpooler"}, Attempts(L"StartSpooler", 2),
                                      {Reported(L"StopSpooler", 31), kRestore}}));
}

TEST(CleanupFlow, BlockedDriverEndsWithoutAStepLine) {
  const Journal blocked = Join({Before(L"DeletePrinterDriver"), {L"DeletePrinterDriver", kRestore}});
  ScriptedOperations operations;
  operations.FailAlways(L"DeletePrinterDriver");
  operations.driver_blocked = true;
  EXPECT_EQ(RunCleanupFlow(kTarget, operations), 12);
  EXPECT_EQ(operations.journal, blocked);

  ScriptedOperations unrestored;
  unrestored.FailAlways(L"DeletePrinterDriver");
  unrestored.driver_blocked = true;
  unrestored.FailAlways(kRestore);
  EXPECT_EQ(RunCleanupFlow(kTarget, unrestored), 13);
  EXPECT_EQ(unrestored.journal, Join({blocked, {Reported(L"RestoreSpoolerAfterCleanupFailure", 31)}}));
}

TEST(CleanupFlow, FailedFinalRestoreKeepsTheMarkerAndIsNotRepeated) {
  ScriptedOperations operations;
  operations.FailAlways(kRestore);
  EXPECT_EQ(RunCleanupFlow(kTarget, operations), 13);
  EXPECT_EQ(operations.journal,
            Join({Before(kRestore), {kRestore, Reported(L"RestoreOriginalSpoolerState", 31)}}));
}

TEST(VirtualPrinterOnlyMode, RunsTheCleanupForTheSecondArgumentOnly) {
  ScriptedOperations operations;
  EXPECT_EQ(virtual_printer::RunVirtualPrinterOnlyMode({L"--virtual-printer-only", L"D:\\Editor"}, operations), 0);
  EXPECT_EQ(operations.journal, kCompleteRun);
  EXPECT_EQ(operations.targets, std::vector<std::wstring>(4, L"D:\\Editor"));

  const std::vector<std::vector<std::wstring>> refused = {
      {},
      {L"--virtual-printer-only"},
      {L"--virtual-printer-only", L"D:\\Editor", L"extra"},
      {L"--VIRTUAL-PRINTER-ONLY", L"D:\\Editor"},
      {L"--recover-ownerless-legacy", L"D:\\Editor"},
  };
  for (const auto& arguments : refused) {
    ScriptedOperations untouched;
    EXPECT_EQ(virtual_printer::RunVirtualPrinterOnlyMode(arguments, untouched), 1);
    EXPECT_EQ(untouched.journal, Journal{Reported(L"InvalidVirtualPrinterCleanupArguments", 87)});
  }
}

}  // namespace
