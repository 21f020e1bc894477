// The service control manager and the print spooler as a caller sees them. Only what holds
// on any machine is asserted here: nothing is started or stopped, nothing installed.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>
#include <winsvc.h>

#include <string>
#include <vector>

#include "sandbox.h"

namespace {

struct ServiceHandle {
  explicit ServiceHandle(SC_HANDLE h) : h(h) {}
  ~ServiceHandle() {
    if (h != nullptr) CloseServiceHandle(h);
  }
  ServiceHandle(const ServiceHandle&) = delete;
  ServiceHandle& operator=(const ServiceHandle&) = delete;
  SC_HANDLE h;
};

TEST(ServiceControl, MissingServiceIsNotFound) {
  Sandbox sandbox;
  ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  ASSERT_NE(manager.h, nullptr);
  ServiceHandle service(OpenServiceW(manager.h, L"ZeltNoSuchService", SERVICE_QUERY_STATUS));
  EXPECT_EQ(service.h, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
}

TEST(ServiceControl, StatusQueryFollowsTheSizeProtocolAndTheHandlesRights) {
  Sandbox sandbox;
  ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  ServiceHandle service(OpenServiceW(manager.h, L"Spooler", SERVICE_QUERY_STATUS));
  ASSERT_NE(service.h, nullptr);
  SERVICE_STATUS_PROCESS status{};
  DWORD needed = 0;
  EXPECT_FALSE(QueryServiceStatusEx(service.h, SC_STATUS_PROCESS_INFO, reinterpret_cast<LPBYTE>(&status), 8, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(needed, sizeof(SERVICE_STATUS_PROCESS));
  ASSERT_TRUE(QueryServiceStatusEx(service.h, SC_STATUS_PROCESS_INFO, reinterpret_cast<LPBYTE>(&status), sizeof status,
                                   &needed));
  EXPECT_GE(status.dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED));
  EXPECT_LE(status.dwCurrentState, static_cast<DWORD>(SERVICE_PAUSED));

  ServiceHandle interrogate_only(OpenServiceW(manager.h, L"Spooler", SERVICE_INTERROGATE));
  ASSERT_NE(interrogate_only.h, nullptr);
  EXPECT_FALSE(QueryServiceStatusEx(interrogate_only.h, SC_STATUS_PROCESS_INFO, reinterpret_cast<LPBYTE>(&status),
                                    sizeof status, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(PrintSpooler, MissingQueueAndUnknownEnvironment) {
  Sandbox sandbox;
  std::wstring name = L"ZELT No Such Printer";
  HANDLE printer = nullptr;
  EXPECT_FALSE(OpenPrinterW(name.data(), &printer, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));

  std::wstring environment = L"Windows 3.11";
  DWORD needed = 0;
  DWORD returned = 0;
  EXPECT_FALSE(EnumPrinterDriversW(nullptr, environment.data(), 2, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ENVIRONMENT));
}

TEST(PrintSpooler, EnumerationsAnswerTheSizeCallWithTheSizeNeeded) {
  Sandbox sandbox;
  using Call = BOOL (*)(LPBYTE, DWORD, LPDWORD, LPDWORD);
  const Call calls[] = {
      [](LPBYTE b, DWORD s, LPDWORD n, LPDWORD r) { return EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, b, s, n, r); },
      [](LPBYTE b, DWORD s, LPDWORD n, LPDWORD r) { return EnumPrinterDriversW(nullptr, nullptr, 2, b, s, n, r); },
      [](LPBYTE b, DWORD s, LPDWORD n, LPDWORD r) { return EnumPortsW(nullptr, 2, b, s, n, r); },
      [](LPBYTE b, DWORD s, LPDWORD n, LPDWORD r) { return EnumMonitorsW(nullptr, 2, b, s, n, r); },
  };
  for (size_t i = 0; i < sizeof calls / sizeof calls[0]; ++i) {
    SCOPED_TRACE(i);
    DWORD needed = 0;
    DWORD returned = 7;
    if (calls[i](nullptr, 0, &needed, &returned)) {
      // Nothing to list.
      EXPECT_EQ(needed, 0u);
      EXPECT_EQ(returned, 0u);
      continue;
    }
    // The count after a failed size call is not asserted: Wine's monitor enumeration leaves
    // the number of entries there.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    std::vector<BYTE> buffer(needed);
    DWORD again = 0;
    EXPECT_TRUE(calls[i](buffer.data(), needed, &again, &returned));
    EXPECT_GT(returned, 0u);
  }
}

}  // namespace
