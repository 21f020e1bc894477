#include <gtest/gtest.h>

#include <windows.h>
#include <winsvc.h>

#include <functional>
#include <optional>

#include <winsim/machine.h>
#include <winsim/services.h>

#include "service_state_wait.h"

namespace {

using virtual_printer::WaitForStableServiceState;

struct WaitCase {
  const char* name;
  std::function<void(winsim::Service&)> setup;
  bool stable;
  DWORD state_or_error;
  uint64_t elapsed_ms;
  uint64_t queries;
};

void Pending(winsim::Service& s, std::optional<uint64_t> settles_after, DWORD wait_hint) {
  s.set_state(SERVICE_STOPPED);
  s.start = {settles_after, wait_hint};
  s.begin_start();
}

TEST(WaitForStableServiceState, PollsByTheWaitHintUntilStableOrSixtySeconds) {
  const WaitCase cases[] = {
      {"running", [](winsim::Service& s) { s.set_state(SERVICE_RUNNING); }, true, 1, 0, 1},
      {"stopped", [](winsim::Service& s) { s.set_state(SERVICE_STOPPED); }, true, 0, 0, 1},
      {"paused", [](winsim::Service& s) { s.set_state(SERVICE_PAUSED); }, true, 2, 0, 1},
      // A tenth of the hint between queries: 200 ms.
      {"start pending", [](winsim::Service& s) { Pending(s, 1000, 2000); }, true, 1, 1000, 6},
      // At least 50 ms.
      {"short hint", [](winsim::Service& s) { Pending(s, 120, 100); }, true, 1, 150, 4},
      // At most a second.
      {"long hint", [](winsim::Service& s) { Pending(s, 2500, 60000); }, true, 1, 3000, 4},
      {"never settles", [](winsim::Service& s) { Pending(s, std::nullopt, 2000); }, false, ERROR_TIMEOUT, 60000,
       301},
      {"unknown state", [](winsim::Service& s) { s.set_state(8); }, false, ERROR_INVALID_STATE, 0, 1},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.name);
    winsim::Machine m;
    winsim::Service& spooler = m.component<winsim::ServiceControlManager>().spooler();
    c.setup(spooler);
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    SC_HANDLE service = OpenServiceW(manager, L"Spooler", SERVICE_QUERY_STATUS);
    ASSERT_NE(service, nullptr);
    const uint64_t queries = spooler.query_count();
    const ULONGLONG start = GetTickCount64();
    DWORD state = 99;
    EXPECT_EQ(WaitForStableServiceState(service, state), c.stable);
    EXPECT_EQ(c.stable ? state : GetLastError(), c.state_or_error);
    EXPECT_EQ(GetTickCount64() - start, c.elapsed_ms);
    EXPECT_EQ(spooler.query_count() - queries, c.queries);
    CloseServiceHandle(service);
    CloseServiceHandle(manager);
  }
}

TEST(WaitForStableServiceState, AFailedQueryKeepsItsError) {
  winsim::Machine m;
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  SC_HANDLE service = OpenServiceW(manager, L"Spooler", SERVICE_QUERY_STATUS);
  m.faults().fail_nth("QueryServiceStatusEx", 1, ERROR_SERVICE_REQUEST_TIMEOUT);
  DWORD state = 0;
  EXPECT_FALSE(WaitForStableServiceState(service, state));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_REQUEST_TIMEOUT));
  // A handle without the right to query.
  SC_HANDLE blind = OpenServiceW(manager, L"Spooler", SERVICE_START);
  EXPECT_FALSE(WaitForStableServiceState(blind, state));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseServiceHandle(blind);
  CloseServiceHandle(service);
  CloseServiceHandle(manager);
}

}  // namespace
