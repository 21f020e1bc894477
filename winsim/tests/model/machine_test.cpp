#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <winsim/machine.h>

namespace {

TEST(Clock, SleepAdvancesVirtualTimeAndRunsDueActionsInOrder) {
  winsim::Machine m;
  ULONGLONG start = GetTickCount64();
  std::vector<int> fired;
  m.clock().schedule_in(20'000, [&] { fired.push_back(2); });
  m.clock().schedule_in(10'000, [&] { fired.push_back(1); });
  m.clock().schedule_in(40'000, [&] { fired.push_back(3); });
  Sleep(30'000);
  EXPECT_EQ(GetTickCount64() - start, 30'000u);
  EXPECT_EQ(fired, (std::vector<int>{1, 2}));
  Sleep(10'000);
  EXPECT_EQ(fired, (std::vector<int>{1, 2, 3}));
}

TEST(Clock, LocalTimeFollowsTheClock) {
  winsim::Machine m;
  SYSTEMTIME t;
  GetLocalTime(&t);
  EXPECT_EQ(t.wYear, 2026);
  EXPECT_EQ(t.wMonth, 12);
  EXPECT_EQ(t.wDay, 12);
  EXPECT_EQ(t.wDayOfWeek, 6);  // a Saturday
  // Crossing midnight and the year's end.
  m.clock().advance((14 * 3600 + 19 * 86400) * 1000ull + 1234);
  GetLocalTime(&t);
  EXPECT_EQ(t.wYear, 2027);
  EXPECT_EQ(t.wMonth, 1);
  EXPECT_EQ(t.wDay, 1);
  EXPECT_EQ(t.wSecond, 1 + 40);  // boot was 10:00:00 plus the 1'000'000 ms the clock starts at
}

TEST(Faults, NthCallOfAFunctionFailsOnceWithTheGivenError) {
  winsim::Machine m;
  m.faults().fail_nth("GetTempPathW", 2, ERROR_ACCESS_DENIED);
  wchar_t buffer[MAX_PATH];
  EXPECT_GT(GetTempPathW(MAX_PATH, buffer), 0u);
  EXPECT_EQ(GetTempPathW(MAX_PATH, buffer), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_GT(GetTempPathW(MAX_PATH, buffer), 0u);

  const auto& calls = m.trace().calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_FALSE(calls[0].failed);
  EXPECT_TRUE(calls[1].failed);
  EXPECT_TRUE(calls[1].injected);
  EXPECT_EQ(calls[1].error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(Faults, PredicateSeesTheSubject) {
  winsim::Machine m;
  m.faults().fail_when([](const winsim::CallRecord& c) { return c.subject == L"TMP"; }, ERROR_NOT_ENOUGH_MEMORY);
  wchar_t buffer[64];
  EXPECT_EQ(GetEnvironmentVariableW(L"TMP", buffer, 64), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_GT(GetEnvironmentVariableW(L"TEMP", buffer, 64), 0u);
}

TEST(Process, RunGivesTheProgramItsOwnIdentityAndClosesItsHandlesAtExit) {
  winsim::Machine m;
  winsim::ProcessSpec process_desc;
  process_desc.image_path = L"C:\\Apps\\tool.exe";
  process_desc.command_line = L"\"C:\\Apps\\tool.exe\" --x";
  process_desc.session_id = 3;
  DWORD seen_pid = 0;
  struct Dummy : winsim::KernelObject {
    bool* released;
    explicit Dummy(bool* r) : released(r) {}
    ~Dummy() override { *released = true; }
    const char* type_name() const override { return "Dummy"; }
  };
  bool released = false;
  auto result = m.run(process_desc, [&]() -> DWORD {
    seen_pid = GetCurrentProcessId();
    EXPECT_STREQ(GetCommandLineW(), L"\"C:\\Apps\\tool.exe\" --x");
    DWORD session = 0;
    EXPECT_TRUE(ProcessIdToSessionId(GetCurrentProcessId(), &session));
    EXPECT_EQ(session, 3u);
    m.current_process().handles.insert(std::make_shared<Dummy>(&released), 0);
    return 7;
  });
  EXPECT_EQ(result.exit_code, 7u);
  EXPECT_FALSE(result.crashed);
  EXPECT_EQ(result.process_id, seen_pid);
  EXPECT_NE(seen_pid, GetCurrentProcessId());
  EXPECT_TRUE(released);
}

TEST(Process, CrashPointEndsTheProcessAndLaterCallsHaveNoEffect) {
  winsim::Machine m;
  bool released = false;
  struct Dummy : winsim::KernelObject {
    bool* released;
    explicit Dummy(bool* r) : released(r) {}
    ~Dummy() override { *released = true; }
    const char* type_name() const override { return "Dummy"; }
  };
  m.faults().crash_at_call(2);
  auto result = m.run({}, [&]() -> DWORD {
    m.current_process().handles.insert(std::make_shared<Dummy>(&released), 0);
    wchar_t buffer[MAX_PATH];
    EXPECT_GT(GetTempPathW(MAX_PATH, buffer), 0u);  // call 1
    EXPECT_EQ(GetTempPathW(MAX_PATH, buffer), 0u);  // call 2: the crash
    EXPECT_TRUE(released);
    EXPECT_EQ(GetTempPathW(MAX_PATH, buffer), 0u);  // dead
    OutputDebugStringW(L"lost");
    return 0;
  });
  EXPECT_TRUE(result.crashed);
  EXPECT_TRUE(m.debug_output().empty());
}

TEST(ProcessEnvironment, TempPathFromTmpThenTempWithOneTrailingBackslash) {
  winsim::Machine m;
  winsim::ProcessSpec process_desc;
  process_desc.environment[L"TMP"] = L"D:\\Scratch";
  m.run(process_desc, []() -> DWORD {
    wchar_t buffer[4];
    EXPECT_EQ(GetTempPathW(4, buffer), 12u);  // needed, with the terminator
    wchar_t full[MAX_PATH];
    EXPECT_EQ(GetTempPathW(MAX_PATH, full), 11u);
    EXPECT_STREQ(full, L"D:\\Scratch\\");
    return 0;
  });
}

TEST(GetModuleFileNameW, TruncatesAndReportsInsufficientBuffer) {
  winsim::Machine m;
  winsim::ProcessSpec process_desc;
  process_desc.image_path = L"C:\\x\\prog.exe";
  m.run(process_desc, []() -> DWORD {
    wchar_t small[5];
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 5), 5u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_STREQ(small, L"C:\\x");
    wchar_t full[MAX_PATH];
    EXPECT_EQ(GetModuleFileNameW(nullptr, full, MAX_PATH), 13u);
    EXPECT_STREQ(full, L"C:\\x\\prog.exe");
    return 0;
  });
}

}  // namespace
