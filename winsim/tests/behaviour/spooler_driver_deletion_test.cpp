// Deleting a printer driver, as a cleanup meets it on any machine: nothing is installed or
// removed here. A missing driver (1797) is a model test: Wine sets no error for it.
#include <gtest/gtest.h>

#include <string>

#include <windows.h>
#include <winspool.h>

#include "sandbox.h"

namespace {

TEST(PrintSpoolerDriverDeletion, UnknownEnvironmentIsRefused) {
  Sandbox sandbox;
  std::wstring driver = L"ZELT No Such Printer Driver";
  std::wstring unknown = L"Windows 3.11";
  EXPECT_FALSE(DeletePrinterDriverExW(nullptr, unknown.data(), driver.data(), 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ENVIRONMENT));
}

}  // namespace
