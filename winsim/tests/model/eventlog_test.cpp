#include <gtest/gtest.h>

#include <windows.h>

#include <winsim/eventlog.h>
#include <winsim/machine.h>

namespace {

TEST(EventLog, ReportedEventsAreCapturedWithTheirSource) {
  winsim::Machine m;
  DWORD pid = 0;
  m.run({}, [&]() -> DWORD {
    pid = GetCurrentProcessId();
    HANDLE source = RegisterEventSourceW(nullptr, L"TarnEventTracer");
    EXPECT_NE(source, nullptr);
    const wchar_t* lines[] = {L"[2026-12-12T10:16:40:000]: failed"};
    EXPECT_TRUE(ReportEventW(source, EVENTLOG_ERROR_TYPE, 0, 0, nullptr, 1, 0, lines, nullptr));
    EXPECT_TRUE(ReportEventW(source, EVENTLOG_WARNING_TYPE, 3, 7, nullptr, 0, 0, nullptr, nullptr));
    EXPECT_TRUE(DeregisterEventSource(source));
    // A closed source takes no more events.
    EXPECT_FALSE(ReportEventW(source, EVENTLOG_SUCCESS, 0, 0, nullptr, 1, 0, lines, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(DeregisterEventSource(source));
    // Only this computer has an event log.
    EXPECT_EQ(RegisterEventSourceW(L"\\\\OTHER-PC", L"TarnEventTracer"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(RPC_S_SERVER_UNAVAILABLE));
    return 0;
  });

  const auto& events = m.component<winsim::EventLog>().events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].source, L"TarnEventTracer");
  EXPECT_EQ(events[0].process_id, pid);
  EXPECT_EQ(events[0].type, EVENTLOG_ERROR_TYPE);
  EXPECT_EQ(events[0].strings, std::vector<std::wstring>{L"[2026-12-12T10:16:40:000]: failed"});
  EXPECT_EQ(events[1].type, EVENTLOG_WARNING_TYPE);
  EXPECT_EQ(events[1].category, 3);
  EXPECT_EQ(events[1].event_id, 7u);
  EXPECT_TRUE(events[1].strings.empty());
  EXPECT_EQ(m.component<winsim::EventLog>().events_from(L"tarneventtracer").size(), 2u);
  EXPECT_EQ(m.component<winsim::EventLog>().to_json()[0]["source"], "TarnEventTracer");
}

}  // namespace
