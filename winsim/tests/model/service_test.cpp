#include <gtest/gtest.h>
#include <windows.h>
#include <winsim/machine.h>
#include <winsim/services.h>

namespace {

class ServiceModel : public ::testing::Test {
 protected:
  winsim::Service& spooler() { return m.component<winsim::ServiceControlManager>().spooler(); }

  SC_HANDLE open(DWORD access) {
    if (manager == nullptr) manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    return OpenServiceW(manager, L"Spooler", access);
  }

  SERVICE_STATUS_PROCESS query(SC_HANDLE service) {
    SERVICE_STATUS_PROCESS s{};
    DWORD needed = 0;
    EXPECT_TRUE(QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<LPBYTE>(&s), sizeof s, &needed));
    return s;
  }

  winsim::Machine m;
  SC_HANDLE manager = nullptr;
};

TEST_F(ServiceModel, StartRunsThroughItsPendingStateOnTheVirtualClock) {
  spooler().set_state(SERVICE_STOPPED);
  spooler().start = {3000, 5000};
  SC_HANDLE s = open(SERVICE_QUERY_STATUS | SERVICE_START);
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(StartServiceW(s, 0, nullptr));

  SERVICE_STATUS_PROCESS st = query(s);
  EXPECT_EQ(st.dwCurrentState, static_cast<DWORD>(SERVICE_START_PENDING));
  EXPECT_EQ(st.dwWaitHint, 5000u);
  EXPECT_EQ(st.dwControlsAccepted, 0u);
  EXPECT_NE(st.dwProcessId, 0u);

  Sleep(2999);
  EXPECT_EQ(query(s).dwCurrentState, static_cast<DWORD>(SERVICE_START_PENDING));
  Sleep(1);
  st = query(s);
  EXPECT_EQ(st.dwCurrentState, static_cast<DWORD>(SERVICE_RUNNING));
  EXPECT_EQ(st.dwWaitHint, 0u);
  EXPECT_EQ(st.dwControlsAccepted, static_cast<DWORD>(SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_PAUSE_CONTINUE));
  EXPECT_TRUE(CloseServiceHandle(s));
  EXPECT_TRUE(CloseServiceHandle(manager));
}

TEST_F(ServiceModel, StopPauseAndContinueFollowTheirScripts) {
  spooler().stop = {1000, 3000};
  spooler().pause = {500, 1000};
  spooler().resume = {0, 0};
  SC_HANDLE s = open(SERVICE_QUERY_STATUS | SERVICE_STOP | SERVICE_PAUSE_CONTINUE);
  SERVICE_STATUS st{};
  ASSERT_TRUE(ControlService(s, SERVICE_CONTROL_PAUSE, &st));
  EXPECT_EQ(st.dwCurrentState, static_cast<DWORD>(SERVICE_PAUSE_PENDING));
  Sleep(500);
  EXPECT_EQ(query(s).dwCurrentState, static_cast<DWORD>(SERVICE_PAUSED));
  ASSERT_TRUE(ControlService(s, SERVICE_CONTROL_CONTINUE, &st));
  EXPECT_EQ(st.dwCurrentState, static_cast<DWORD>(SERVICE_RUNNING));
  ASSERT_TRUE(ControlService(s, SERVICE_CONTROL_STOP, &st));
  EXPECT_EQ(st.dwCurrentState, static_cast<DWORD>(SERVICE_STOP_PENDING));
  EXPECT_EQ(st.dwWaitHint, 3000u);
  Sleep(1000);
  st = {};
  EXPECT_EQ(query(s).dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED));
  EXPECT_EQ(query(s).dwProcessId, 0u);
}

TEST_F(ServiceModel, TransitionThatNeverCompletesStaysPending) {
  spooler().stop.pending_ms = std::nullopt;
  SC_HANDLE s = open(SERVICE_QUERY_STATUS | SERVICE_STOP);
  SERVICE_STATUS st{};
  ASSERT_TRUE(ControlService(s, SERVICE_CONTROL_STOP, &st));
  Sleep(600'000);
  EXPECT_EQ(query(s).dwCurrentState, static_cast<DWORD>(SERVICE_STOP_PENDING));
  // A pending service takes no control, whatever it is.
  EXPECT_FALSE(ControlService(s, SERVICE_CONTROL_STOP, &st));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_CANNOT_ACCEPT_CTRL));
  EXPECT_EQ(st.dwCurrentState, static_cast<DWORD>(SERVICE_STOP_PENDING));
}

struct CallError {
  const char* name;
  std::function<void(winsim::Service&)> arrange;
  DWORD access;
  std::function<BOOL(SC_HANDLE)> act;
  DWORD error;
};

TEST_F(ServiceModel, CallsFailWithWindowsErrors) {
  auto stop = [](SC_HANDLE s) {
    SERVICE_STATUS st{};
    return ControlService(s, SERVICE_CONTROL_STOP, &st);
  };
  auto pause = [](SC_HANDLE s) {
    SERVICE_STATUS st{};
    return ControlService(s, SERVICE_CONTROL_PAUSE, &st);
  };
  auto start = [](SC_HANDLE s) { return StartServiceW(s, 0, nullptr); };
  auto stopped = [](winsim::Service& s) { s.set_state(SERVICE_STOPPED); };
  const CallError cases[] = {
      {"disabled",
       [](winsim::Service& s) {
         s.set_state(SERVICE_STOPPED);
         s.start_type = SERVICE_DISABLED;
       },
       SERVICE_START, start, ERROR_SERVICE_DISABLED},
      {"already running", [](winsim::Service&) {}, SERVICE_START, start, ERROR_SERVICE_ALREADY_RUNNING},
      {"start while stop pending", [](winsim::Service& s) { s.set_state(SERVICE_STOP_PENDING); }, SERVICE_START, start,
       ERROR_SERVICE_ALREADY_RUNNING},
      {"stop a stopped service", stopped, SERVICE_STOP, stop, ERROR_SERVICE_NOT_ACTIVE},
      {"pause while start pending", [](winsim::Service& s) { s.set_state(SERVICE_START_PENDING); },
       SERVICE_PAUSE_CONTINUE, pause, ERROR_SERVICE_CANNOT_ACCEPT_CTRL},
      {"pause not accepted", [](winsim::Service& s) { s.controls_accepted = SERVICE_ACCEPT_STOP; },
       SERVICE_PAUSE_CONTINUE, pause, ERROR_INVALID_SERVICE_CONTROL},
      {"start without the right", stopped, SERVICE_QUERY_STATUS | SERVICE_STOP, start, ERROR_ACCESS_DENIED},
      {"stop without the right", [](winsim::Service&) {}, SERVICE_QUERY_STATUS | SERVICE_START, stop,
       ERROR_ACCESS_DENIED},
      {"pause without the right", [](winsim::Service&) {}, SERVICE_STOP, pause, ERROR_ACCESS_DENIED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m.component<winsim::ServiceControlManager>().add(L"Spooler", SERVICE_RUNNING);
    c.arrange(spooler());
    SC_HANDLE s = open(c.access);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(c.act(s));
    EXPECT_EQ(GetLastError(), c.error);
    CloseServiceHandle(s);
  }
}

TEST_F(ServiceModel, OpenAndQueryErrors) {
  manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  EXPECT_EQ(OpenServiceW(manager, L"NoSuchService", SERVICE_QUERY_STATUS), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
  spooler().denied_access = SERVICE_STOP;
  EXPECT_EQ(OpenServiceW(manager, L"spooler", SERVICE_QUERY_STATUS | SERVICE_STOP), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

  SC_HANDLE s = OpenServiceW(manager, L"spooler", SERVICE_START);
  ASSERT_NE(s, nullptr);
  SERVICE_STATUS_PROCESS st{};
  DWORD needed = 0;
  EXPECT_FALSE(QueryServiceStatusEx(s, SC_STATUS_PROCESS_INFO, reinterpret_cast<LPBYTE>(&st), sizeof st, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseServiceHandle(s);

  s = OpenServiceW(manager, L"Spooler", SERVICE_QUERY_STATUS);
  EXPECT_FALSE(QueryServiceStatusEx(s, SC_STATUS_PROCESS_INFO, reinterpret_cast<LPBYTE>(&st), 8, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(needed, sizeof(SERVICE_STATUS_PROCESS));
  EXPECT_EQ(needed, 36u);
  CloseServiceHandle(s);
  EXPECT_FALSE(CloseServiceHandle(s));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(ServiceModel, SomeoneElseChangesTheStateBetweenCalls) {
  SC_HANDLE s = open(SERVICE_QUERY_STATUS);
  spooler().on_query(2, [](winsim::Service& svc) { svc.set_state(SERVICE_STOPPED); });
  EXPECT_EQ(query(s).dwCurrentState, static_cast<DWORD>(SERVICE_RUNNING));
  EXPECT_EQ(query(s).dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED));

  // A change by someone else supersedes a transition under way.
  spooler().start = {5000, 6000};
  spooler().begin_start();
  m.clock().schedule_in(1000, [this] { spooler().set_state(SERVICE_PAUSED); });
  Sleep(10'000);
  EXPECT_EQ(query(s).dwCurrentState, static_cast<DWORD>(SERVICE_PAUSED));
}

TEST_F(ServiceModel, StartThatFailsEndsStoppedWithTheExitCode) {
  spooler().set_state(SERVICE_STOPPED);
  spooler().start = {2000, 2000};
  spooler().start_failure_exit_code = ERROR_SERVICE_LOGON_FAILED;
  SC_HANDLE s = open(SERVICE_QUERY_STATUS | SERVICE_START);
  ASSERT_TRUE(StartServiceW(s, 0, nullptr));
  Sleep(2000);
  SERVICE_STATUS_PROCESS st = query(s);
  EXPECT_EQ(st.dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED));
  EXPECT_EQ(st.dwWin32ExitCode, static_cast<DWORD>(ERROR_SERVICE_LOGON_FAILED));
}

}  // namespace
