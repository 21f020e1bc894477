#include <gtest/gtest.h>

#include <string>

#include "helper_mode.h"

namespace {

using virtual_printer::HelperMode;

TEST(HelperModeName, NamesEveryModeAndCallsEverythingElseInvalid) {
  const wchar_t* const names[] = {L"FullUninstall",
                                  L"VirtualPrinterOnly",
                                  L"PrepareVirtualPrinter",
                                  L"VerifyReusableVirtualPrinter",
                                  L"RecoverOwnerlessLegacy",
                                  L"LaunchTrayAsUser",
                                  L"LaunchTrayViaExplorerShell",
                                  L"LaunchZeltAsUser",
                                  L"LaunchZeltViaExplorerShell",
                                  L"PrepareZeltUserData",
                                  L"DisableAutoUpdatesAsUser",
                                  L"ClearUpdateReminderAsUser",
                                  L"RemoveWindowsOcrForInstall",
                                  L"Invalid"};
  for (uint32_t value = 0; value < 14; ++value)
    EXPECT_EQ(std::wstring(virtual_printer::HelperModeName(static_cast<HelperMode>(value))), names[value]) << value;
  EXPECT_EQ(std::wstring(virtual_printer::HelperModeName(static_cast<HelperMode>(14))), L"Invalid");
  EXPECT_EQ(std::wstring(virtual_printer::HelperModeName(static_cast<HelperMode>(0xFFFFFFFFu))), L"Invalid");
}

}  // namespace
