#include "virtual_printer/spooler_control.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <winsim/machine.h>
#include <winsim/services.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace virtual_printer {
namespace {

using Reports = std::vector<std::pair<std::wstring, DWORD>>;

class SpoolerControl : public ::testing::Test {
 protected:
  void TearDown() override {
    // Every operation closes the handles it opened, on every path.
    EXPECT_EQ(m.ambient_process().handles.size(), 0u);
  }

  winsim::Service& spooler() { return m.component<winsim::ServiceControlManager>().spooler(); }
  DWORD state() { return spooler().state(); }

  FailureReporter reporter() {
    return [this](std::wstring_view step, DWORD error) { reports.emplace_back(std::wstring(step), error); };
  }

  winsim::Machine m;
  Reports reports;
};

TEST_F(SpoolerControl, PrepareCapturesTheStableStateAndLeavesTheSpoolerRunning) {
  struct Case {
    const char* name;
    DWORD initial;
    std::optional<uint64_t> settles_after_ms;  // a pending initial state becomes `settled` then
    DWORD settled;
  };
  const Case cases[] = {
      {"stopped", SERVICE_STOPPED, std::nullopt, 0},
      {"running", SERVICE_RUNNING, std::nullopt, 0},
      {"paused", SERVICE_PAUSED, std::nullopt, 0},
      {"start pending", SERVICE_START_PENDING, 4000, SERVICE_RUNNING},
      {"stop pending", SERVICE_STOP_PENDING, 1000, SERVICE_STOPPED},
      {"pause pending", SERVICE_PAUSE_PENDING, 29000, SERVICE_PAUSED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reports.clear();
    spooler().set_state(c.initial);
    if (c.settles_after_ms) {
      DWORD settled = c.settled;
      m.clock().schedule_in(*c.settles_after_ms, [this, settled] { spooler().set_state(settled); });
    }
    SpoolerCapture capture;
    EXPECT_TRUE(PrepareSpoolerForCleanupInspection(capture, reporter()));
    EXPECT_TRUE(capture.captured);
    EXPECT_EQ(capture.original_state, c.settles_after_ms ? c.settled : c.initial);
    EXPECT_EQ(state(), static_cast<DWORD>(SERVICE_RUNNING));
    EXPECT_EQ(reports, Reports{});
  }
}

TEST_F(SpoolerControl, CaptureHappensOnceAndLaterPreparesOnlyStart) {
  spooler().set_state(SERVICE_STOPPED);
  SpoolerCapture capture;
  ASSERT_TRUE(PrepareSpoolerForCleanupInspection(capture, reporter()));
  spooler().set_state(SERVICE_PAUSED);
  ASSERT_TRUE(PrepareSpoolerForCleanupInspection(capture, reporter()));
  EXPECT_EQ(capture.original_state, static_cast<DWORD>(SERVICE_STOPPED));
  EXPECT_EQ(state(), static_cast<DWORD>(SERVICE_RUNNING));

  ASSERT_TRUE(RestoreOriginalSpoolerState(capture, reporter()));
  EXPECT_EQ(state(), static_cast<DWORD>(SERVICE_STOPPED));
  EXPECT_EQ(reports, Reports{});
}

TEST_F(SpoolerControl, RestoreBringsBackEachCapturedStateThroughItsPendingStates) {
  for (DWORD original : {SERVICE_STOPPED, SERVICE_RUNNING, SERVICE_PAUSED}) {
    SCOPED_TRACE(original);
    spooler().set_state(original);
    spooler().start = {1500, 3000};
    spooler().stop = {2500, 4000};
    spooler().pause = {800, 1000};
    spooler().resume = {600, 1000};
    SpoolerCapture capture;
    ASSERT_TRUE(PrepareSpoolerForCleanupInspection(capture, reporter()));
    ASSERT_EQ(state(), static_cast<DWORD>(SERVICE_RUNNING));
    // The cleanup stops the spooler on its way; the restore starts from there.
    ASSERT_TRUE(StopSpooler(reporter()));
    ASSERT_EQ(state(), static_cast<DWORD>(SERVICE_STOPPED));

    EXPECT_TRUE(RestoreOriginalSpoolerState(capture, reporter()));
    EXPECT_EQ(state(), original);
    EXPECT_EQ(reports, Reports{});
  }
}

TEST_F(SpoolerControl, NothingCapturedRestoresNothing) {
  SpoolerCapture capture;
  EXPECT_TRUE(RestoreOriginalSpoolerState(capture, reporter()));
  EXPECT_EQ(m.trace().count("OpenSCManagerW"), 0u);
}

TEST_F(SpoolerControl, UnknownCapturedStateIsRefused) {
  SpoolerCapture capture{true, 9};
  EXPECT_FALSE(RestoreOriginalSpoolerState(capture, reporter()));
  EXPECT_EQ(reports, (Reports{{L"RestoreUnknownSpoolerState", ERROR_INVALID_STATE}}));
  EXPECT_EQ(state(), static_cast<DWORD>(SERVICE_RUNNING));
}

TEST_F(SpoolerControl, SpoolerStuckPendingFailsTheStableWaitAfterThirtySeconds) {
  spooler().set_state(SERVICE_START_PENDING);
  const ULONGLONG start = GetTickCount64();
  SpoolerCapture capture;
  EXPECT_FALSE(PrepareSpoolerForCleanupInspection(capture, reporter()));
  EXPECT_FALSE(capture.captured);
  EXPECT_EQ(reports, (Reports{{L"WaitForStableSpoolerState", ERROR_TIMEOUT}}));
  EXPECT_GE(GetTickCount64() - start, 30000u);
  EXPECT_LT(GetTickCount64() - start, 30500u);
}

TEST_F(SpoolerControl, StateOutsideTheServiceStatesIsUnexpected) {
  spooler().set_state(8);
  SpoolerCapture capture;
  EXPECT_FALSE(PrepareSpoolerForCleanupInspection(capture, reporter()));
  EXPECT_EQ(reports, (Reports{{L"UnexpectedSpoolerState", ERROR_INVALID_STATE}}));
}

TEST_F(SpoolerControl, DisabledSpoolerCannotBeStarted) {
  spooler().set_state(SERVICE_STOPPED);
  spooler().start_type = SERVICE_DISABLED;
  SpoolerCapture capture;
  EXPECT_FALSE(PrepareSpoolerForCleanupInspection(capture, reporter()));
  EXPECT_TRUE(capture.captured);
  EXPECT_EQ(reports, (Reports{{L"StartServiceW(Spooler)", ERROR_SERVICE_DISABLED}}));
}

TEST_F(SpoolerControl, StartThatNeverCompletesTimesOutInTheStateWait) {
  spooler().set_state(SERVICE_STOPPED);
  spooler().start.pending_ms = std::nullopt;
  const ULONGLONG start = GetTickCount64();
  EXPECT_FALSE(StartSpooler(reporter()));
  EXPECT_EQ(reports, (Reports{{L"waitForServiceState", ERROR_TIMEOUT}}));
  EXPECT_GE(GetTickCount64() - start, 30000u);
}

TEST_F(SpoolerControl, StopAcceptsASpoolerThatStoppedBetweenQueryAndRequest) {
  spooler().stop = {2000, 2000};
  spooler().after_query(1, [](winsim::Service& s) { s.set_state(SERVICE_STOPPED); });
  EXPECT_TRUE(StopSpooler(reporter()));
  EXPECT_EQ(state(), static_cast<DWORD>(SERVICE_STOPPED));
  EXPECT_EQ(reports, Reports{});
  const auto& calls = m.trace().calls();
  auto control = std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.function == "ControlService"; });
  ASSERT_NE(control, calls.end());
  EXPECT_EQ(control->error, static_cast<DWORD>(ERROR_SERVICE_NOT_ACTIVE));
}

TEST_F(SpoolerControl, StartAcceptsASpoolerThatWasStartedBetweenQueryAndRequest) {
  spooler().set_state(SERVICE_STOPPED);
  spooler().after_query(1, [](winsim::Service& s) {
    s.start = {1000, 2000};
    s.begin_start();
  });
  EXPECT_TRUE(StartSpooler(reporter()));
  EXPECT_EQ(state(), static_cast<DWORD>(SERVICE_RUNNING));
  EXPECT_EQ(reports, Reports{});
}

TEST_F(SpoolerControl, StopWaitsForAStartingSpoolerToRunFirst) {
  spooler().set_state(SERVICE_STOPPED);
  spooler().start = {3000, 3000};
  spooler().stop = {1000, 1000};
  spooler().begin_start();
  EXPECT_TRUE(StopSpooler(reporter()));
  EXPECT_EQ(state(), static_cast<DWORD>(SERVICE_STOPPED));
  EXPECT_EQ(reports, Reports{});
}

TEST_F(SpoolerControl, StateWaitPacesItsQueriesByTheWaitHint) {
  struct Case {
    DWORD wait_hint;
    uint64_t queries;  // during a start that stays pending for 3000 ms
  };
  // hint / 10 between queries, at least 100 and at most 1000 ms.
  for (Case c : {Case{5000, 7}, Case{0, 31}, Case{120000, 4}}) {
    SCOPED_TRACE(c.wait_hint);
    spooler().set_state(SERVICE_STOPPED);
    spooler().start = {3000, c.wait_hint};
    uint64_t before = spooler().query_count();
    EXPECT_TRUE(StartSpooler(reporter()));
    // One query decides what to do; the rest are the wait's.
    EXPECT_EQ(spooler().query_count() - before - 1, c.queries);
  }
}

TEST_F(SpoolerControl, PausedAtCaptureIsPausedAgainAfterTheRestore) {
  spooler().set_state(SERVICE_PAUSED);
  SpoolerCapture capture;
  ASSERT_TRUE(PrepareSpoolerForCleanupInspection(capture, reporter()));
  EXPECT_EQ(capture.original_state, static_cast<DWORD>(SERVICE_PAUSED));
  EXPECT_EQ(state(), static_cast<DWORD>(SERVICE_RUNNING));
  EXPECT_TRUE(RestoreOriginalSpoolerState(capture, reporter()));
  EXPECT_EQ(state(), static_cast<DWORD>(SERVICE_PAUSED));
  EXPECT_EQ(reports, Reports{});
}

TEST_F(SpoolerControl, RestoreReportsAFailedStepAndTheVerificationThatFollows) {
  spooler().set_state(SERVICE_PAUSED);
  SpoolerCapture capture;
  ASSERT_TRUE(PrepareSpoolerForCleanupInspection(capture, reporter()));
  spooler().controls_accepted = SERVICE_ACCEPT_STOP;
  EXPECT_FALSE(RestoreOriginalSpoolerState(capture, reporter()));
  EXPECT_EQ(reports, (Reports{{L"ControlService(pause Spooler)", ERROR_INVALID_SERVICE_CONTROL},
                              {L"VerifyRestoredSpoolerState", ERROR_INVALID_STATE}}));
  EXPECT_EQ(state(), static_cast<DWORD>(SERVICE_RUNNING));
}

TEST_F(SpoolerControl, PauseRefusesAStoppedSpooler) {
  spooler().set_state(SERVICE_STOPPED);
  EXPECT_FALSE(PauseSpooler(reporter()));
  EXPECT_EQ(reports, (Reports{{L"PauseSpoolerUnexpectedState", ERROR_INVALID_STATE}}));
}

TEST_F(SpoolerControl, EachOperationAsksForItsOwnAccessRights) {
  struct Case {
    DWORD denied;
    Reports start, stop, pause, prepare;
  };
  const Case cases[] = {
      {SERVICE_START,
       {{L"OpenServiceW(start Spooler)", ERROR_ACCESS_DENIED}},
       {},
       {},
       {{L"OpenServiceW(start Spooler)", ERROR_ACCESS_DENIED}}},
      {SERVICE_STOP, {}, {{L"OpenServiceW(stop Spooler)", ERROR_ACCESS_DENIED}}, {}, {}},
      {SERVICE_PAUSE_CONTINUE,
       {{L"OpenServiceW(start Spooler)", ERROR_ACCESS_DENIED}},
       {},
       {{L"OpenServiceW(pause Spooler)", ERROR_ACCESS_DENIED}},
       {{L"OpenServiceW(start Spooler)", ERROR_ACCESS_DENIED}}},
      {SERVICE_QUERY_STATUS,
       {{L"OpenServiceW(start Spooler)", ERROR_ACCESS_DENIED}},
       {{L"OpenServiceW(stop Spooler)", ERROR_ACCESS_DENIED}},
       {{L"OpenServiceW(pause Spooler)", ERROR_ACCESS_DENIED}},
       {{L"OpenServiceW(capture Spooler)", ERROR_ACCESS_DENIED}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.denied);
    spooler().denied_access = c.denied;
    auto run = [this](auto op) {
      spooler().set_state(SERVICE_RUNNING);
      reports.clear();
      op();
      return reports;
    };
    EXPECT_EQ(run([this] { StartSpooler(reporter()); }), c.start);
    EXPECT_EQ(run([this] { StopSpooler(reporter()); }), c.stop);
    EXPECT_EQ(run([this] { PauseSpooler(reporter()); }), c.pause);
    EXPECT_EQ(run([this] {
                SpoolerCapture capture;
                PrepareSpoolerForCleanupInspection(capture, reporter());
              }),
              c.prepare);
  }
}

TEST_F(SpoolerControl, WindowsCallFailuresAreReportedUnderTheirSteps) {
  struct Case {
    const char* function;
    uint64_t nth;
    Reports prepare_then_restore;
  };
  const Case cases[] = {
      {"OpenSCManagerW", 1, {{L"OpenSCManagerW(capture Spooler)", ERROR_ACCESS_DENIED}}},
      {"OpenSCManagerW", 2, {{L"OpenSCManagerW", ERROR_ACCESS_DENIED}}},
      // The verification of the restore is the fourth manager opened.
      {"OpenSCManagerW", 4, {{L"VerifyRestoredSpoolerState", ERROR_ACCESS_DENIED}}},
      {"OpenServiceW", 4, {{L"VerifyRestoredSpoolerState", ERROR_ACCESS_DENIED}}},
      {"QueryServiceStatusEx", 1, {{L"QueryServiceStatusEx", ERROR_ACCESS_DENIED}}},
      {"StartServiceW", 1, {{L"StartServiceW(Spooler)", ERROR_ACCESS_DENIED}}},
      {"ControlService",
       1,
       {{L"ControlService(stop Spooler)", ERROR_ACCESS_DENIED}, {L"VerifyRestoredSpoolerState", ERROR_INVALID_STATE}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.function) + " #" + std::to_string(c.nth));
    spooler().set_state(SERVICE_STOPPED);
    reports.clear();
    m.faults().clear();
    m.faults().fail_nth(c.function, c.nth, ERROR_ACCESS_DENIED);
    SpoolerCapture capture;
    if (PrepareSpoolerForCleanupInspection(capture, reporter())) RestoreOriginalSpoolerState(capture, reporter());
    EXPECT_EQ(reports, c.prepare_then_restore);
  }
}

}  // namespace
}  // namespace virtual_printer
