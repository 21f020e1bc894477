/*
 * Checks TerminateOwnedTray, which ends running processes whose image is the tray program inside
 * the target directory and reports failures of the process calls. The start helper creates a
 * simulated process under a fixed user SID, optionally changing how it behaves. Cases cover which
 * processes match, trays slow to exit, one failing process among others, processes that vanish
 * between steps, and each call failing in turn. A process that is already gone counts as success,
 * not failure.
 */
#include <functional>
#include <string>
#include <vector>

#include <winsim/process.h>

#include "cleanup_ops_fixture.h"
#include "virtual_printer/contract.h"
#include "virtual_printer/owned_tray.h"

namespace virtual_printer {
namespace {

// kOtherTray is a tray under another directory, which must stay running.
const std::wstring kTray = JoinPath(kTarget, kTrayProgram);
constexpr wchar_t kOtherTray[] = L"C:\\Program Files\\ZELT Old\\zelttray.exe";

class OwnedTrayTest : public CleanupOpsTest {
 public:
  // The callback edits the spec before creation. The returned reference stays valid, so tests can
  // read alive and exit_code afterwards.
  winsim::Process& start(const std::wstring& image, std::function<void(winsim::ProcessSpec&)> change = {}) {
    winsim::ProcessSpec process_desc;
    process_desc.image_path = image;
    process_desc.user_sid = L"S-1-5-21-7-7-7-1001";
    if (change) change(process_desc);
    return machine().create_process(process_desc);
  }
};

TEST_F(OwnedTrayTest, OnlyTheTargetsTrayIsEnded) {
  winsim::Process& owned = start(kTray);
  // Differs from kTray in slashes and letter case, yet must still be ended, so the image
  // comparison ignores case and treats "/" like "\".
  winsim::Process& spelled_otherwise = start(L"c:/program files/zelt/ZeltTray.EXE");
  winsim::Process& other_installation = start(kOtherTray);
  // Same directory but another program: the match is on the full image path, not the directory.
  winsim::Process& same_directory_other_program = start(JoinPath(kTarget, L"ZELT.exe"));
  EXPECT_TRUE(ops().TerminateOwnedTray(kTarget));
  EXPECT_FALSE(owned.alive);
  EXPECT_EQ(owned.exit_code, 0u);
  EXPECT_FALSE(spelled_otherwise.alive);
  EXPECT_TRUE(other_installation.alive);
  EXPECT_TRUE(same_directory_other_program.alive);
  EXPECT_EQ(lines(), Lines{});
  EXPECT_EQ(open_handles(), 0u);
}

TEST_F(OwnedTrayTest, TraysThatTakeTheirTime) {
  struct Case {
    const char* name;
    std::function<void(winsim::ProcessSpec&)> change;
    bool ended;
    Lines lines;
  };
  const std::wstring timeout = FailureLine(kWaitTrayStep, ERROR_TIMEOUT);
  // The wait limit must be at least 4000 ms and below 6000 ms for these cases to hold. The clock
  // check below shows that even a tray that never ends costs no more than that limit.
  const Case cases[] = {
      {"ends within the wait", [](auto& s) { s.ignores_termination_for_ms = 4000; }, true, {}},
      {"ignores termination past the wait", [](auto& s) { s.ignores_termination_for_ms = 6000; }, false, {timeout}},
      {"never ends", [](auto& s) { s.never_ends = true; }, false, {timeout}},
      {"cannot be opened", [](auto& s) { s.denies_open = true; }, false, {FailureLine(kOpenTrayQueryStep, 5)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_machine();
    winsim::Process& tray = start(kTray, c.change);
    const uint64_t started = machine().clock().now_ms();
    EXPECT_EQ(ops().TerminateOwnedTray(kTarget), c.ended);
    EXPECT_EQ(lines(), c.lines);
    EXPECT_LE(machine().clock().now_ms() - started, kTrayExitWaitMilliseconds);
    EXPECT_EQ(open_handles(), 0u);
    (void)tray;
  }
}

TEST_F(OwnedTrayTest, ATrayThatFailsDoesNotStopTheOthers) {
  // Reading this process's image requires opening it, which fails and is reported. The owned tray
  // is still ended, but the result is false because a line was produced.
  start(kOtherTray, [](auto& s) { s.denies_open = true; });
  winsim::Process& owned = start(kTray);
  EXPECT_FALSE(ops().TerminateOwnedTray(kTarget));
  EXPECT_FALSE(owned.alive);
  EXPECT_EQ(lines(), Lines{FailureLine(kOpenTrayQueryStep, 5)});
}

TEST_F(OwnedTrayTest, ATrayThatEndsMeanwhileIsSkipped) {
  winsim::Process& owned = start(kTray);
  // It ends after the snapshot was taken, before it is opened.
  machine().faults().fail_when(
      [&](const winsim::CallRecord& call) {
        // The predicate never fails a call; it only ends the process when the process walk starts,
        // so the error argument 0 is never used.
        if (call.function == "Process32FirstW") owned.terminate(0, false);
        return false;
      },
      0);
  EXPECT_TRUE(ops().TerminateOwnedTray(kTarget));
  EXPECT_EQ(lines(), Lines{});
}

TEST_F(OwnedTrayTest, FailuresOfTheCalls) {
  struct Case {
    const char* name;
    const char* function;
    uint64_t nth;
    DWORD error;
    bool alive_after;  // the tray still runs afterwards
    Lines lines;
  };
  // OpenProcess: the query open, then the terminating open.
  const Case cases[] = {
      {"snapshot", "CreateToolhelp32Snapshot", 1, 5, true, {FailureLine(kTraySnapshotStep, 5)}},
      {"first entry", "Process32FirstW", 1, 5, true, {FailureLine(kTrayFirstProcessStep, 5)}},
      {"next entry", "Process32NextW", 1, 5, true, {FailureLine(kTrayNextProcessStep, 5)}},
      {"query open", "OpenProcess", 1, 5, true, {FailureLine(kOpenTrayQueryStep, 5)}},
      {"gone before the query open", "OpenProcess", 1, 87, true, {}},
      {"image", "QueryFullProcessImageNameW", 1, 5, true, {FailureLine(kTrayImageStep, 5)}},
      {"gone before the image", "QueryFullProcessImageNameW", 1, 87, true, {}},
      {"terminating open", "OpenProcess", 2, 5, true, {FailureLine(kOpenTrayStep, 5)}},
      {"gone before the terminating open", "OpenProcess", 2, 87, true, {}},
      {"termination refused", "TerminateProcess", 1, 5, true, {FailureLine(kTerminateTrayStep, 5)}},
      {"wait failed", "WaitForSingleObject", 1, 6, false, {FailureLine(kWaitTrayStep, 6)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_machine();
    winsim::Process& owned = start(kTray);
    machine().faults().fail_nth(c.function, c.nth, c.error);
    // The expected result is true exactly when no line is expected.
    EXPECT_EQ(ops().TerminateOwnedTray(kTarget), c.lines.empty());
    EXPECT_EQ(lines(), c.lines);
    EXPECT_EQ(owned.alive, c.alive_after);
    EXPECT_EQ(open_handles(), 0u);
  }
}

TEST_F(OwnedTrayTest, TerminationRefusedForATrayThatHasJustEndedIsSuccess) {
  winsim::Process& owned = start(kTray);
  machine().faults().fail_when(
      [&](const winsim::CallRecord& call) {
        // The refusal comes from a process that has just exited, and it must not be reported.
        if (call.function != "TerminateProcess") return false;
        owned.terminate(0, false);
        return true;
      },
      ERROR_ACCESS_DENIED);
  EXPECT_TRUE(ops().TerminateOwnedTray(kTarget));
  EXPECT_EQ(lines(), Lines{});
}

}  // namespace
}  // namespace virtual_printer
