// Deleting a printer driver that is not there, as a cleanup meets it on any machine: nothing
// is installed or removed here.
#include <gtest/gtest.h>

#include <string>

#include <windows.h>
#include <winspool.h>

#include "sandbox.h"

namespace {

TEST(PrintSpoolerDriverDeletion, UnknownEnvironmentAndMissingDriver) {
  Sandbox sandbox;
  std::wstring driver = L"ZELT No Such Printer Driver";
  std::wstring x64 = L"Windows x64";
  std::wstring unknown = L"Windows 3.11";
  struct Case {
    std::wstring* environment;
    DWORD error;
  } cases[] = {
      {&unknown, ERROR_INVALID_ENVIRONMENT},
      {&x64, ERROR_UNKNOWN_PRINTER_DRIVER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(*c.environment));
    EXPECT_FALSE(DeletePrinterDriverExW(nullptr, c.environment->data(), driver.data(), 0, 0));
    EXPECT_EQ(GetLastError(), c.error);
  }
}

}  // namespace
