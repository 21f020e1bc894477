#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_grammar.h"
#include "helper_mode.h"

namespace {

using virtual_printer::HelperMode;
using virtual_printer::ParseHelperMode;
using Args = std::vector<std::wstring>;

struct GrammarCase {
  const char* what;
  Args arguments;
  HelperMode expected;
};

class CommandGrammar : public ::testing::TestWithParam<GrammarCase> {};

TEST_P(CommandGrammar, SelectsTheModeOfTheFirstMatchingForm) {
  EXPECT_EQ(ParseHelperMode(GetParam().arguments), GetParam().expected) << GetParam().what;
}

constexpr const wchar_t* kDir = L"C:\\Program Files\\ZELT";

INSTANTIATE_TEST_SUITE_P(
    Forms, CommandGrammar,
    ::testing::Values(
        GrammarCase{"mode 1", {L"--virtual-printer-only", kDir}, HelperMode::VirtualPrinterOnly},
        GrammarCase{"prepare off", {L"--prepare-virtual-printer", kDir, L"--target", L"off"}, HelperMode::PrepareVirtualPrinter},
        GrammarCase{"prepare on",
                    {L"--prepare-virtual-printer", kDir, L"--target", L"on", L"--version", L"1.2.3"},
                    HelperMode::PrepareVirtualPrinter},
        GrammarCase{"verify", {L"--verify-reusable-virtual-printer", kDir, L"--version", L"1.2.3"},
                    HelperMode::VerifyReusableVirtualPrinter},
        GrammarCase{"mode 4", {L"--recover-ownerless-legacy", kDir}, HelperMode::RecoverOwnerlessLegacy},
        GrammarCase{"mode 5", {L"--launch-tray-as-user", kDir}, HelperMode::LaunchTrayAsUser},
        GrammarCase{"mode 6", {L"--launch-tray-via-explorer", kDir}, HelperMode::LaunchTrayViaExplorerShell},
        GrammarCase{"mode 7", {L"--launch-zelt-as-user", kDir}, HelperMode::LaunchZeltAsUser},
        GrammarCase{"mode 8", {L"--launch-zelt-via-explorer", kDir}, HelperMode::LaunchZeltViaExplorerShell},
        GrammarCase{"mode 9", {L"--prepare-zelt-user-data", kDir}, HelperMode::PrepareZeltUserData},
        GrammarCase{"mode 10", {L"--disable-auto-updates-as-user", kDir}, HelperMode::DisableAutoUpdatesAsUser},
        GrammarCase{"mode 11", {L"--clear-update-reminder-as-user", kDir}, HelperMode::ClearUpdateReminderAsUser},
        GrammarCase{"mode 12", {L"--remove-windows-ocr-for-install", kDir}, HelperMode::RemoveWindowsOcrForInstall},
        // A directory argument is any non-empty text; its checks come later.
        GrammarCase{"any directory text", {L"--virtual-printer-only", L"x"}, HelperMode::VirtualPrinterOnly}));

INSTANTIATE_TEST_SUITE_P(
    Rejections, CommandGrammar,
    ::testing::Values(
        GrammarCase{"no arguments", {}, HelperMode::Invalid},
        GrammarCase{"switch alone", {L"--virtual-printer-only"}, HelperMode::Invalid},
        GrammarCase{"unknown switch", {L"--uninstall", kDir}, HelperMode::Invalid},
        GrammarCase{"switch in capitals", {L"--VIRTUAL-PRINTER-ONLY", kDir}, HelperMode::Invalid},
        GrammarCase{"switch with a blank", {L"--virtual-printer-only ", kDir}, HelperMode::Invalid},
        GrammarCase{"empty directory", {L"--virtual-printer-only", L""}, HelperMode::Invalid},
        GrammarCase{"directory first", {kDir, L"--virtual-printer-only"}, HelperMode::Invalid},
        GrammarCase{"third argument", {L"--virtual-printer-only", kDir, L"x"}, HelperMode::Invalid},
        GrammarCase{"third argument, mode 12", {L"--remove-windows-ocr-for-install", kDir, L""}, HelperMode::Invalid},
        GrammarCase{"prepare without target", {L"--prepare-virtual-printer", kDir}, HelperMode::Invalid},
        GrammarCase{"prepare on with 4", {L"--prepare-virtual-printer", kDir, L"--target", L"on"}, HelperMode::Invalid},
        GrammarCase{"prepare off with 6",
                    {L"--prepare-virtual-printer", kDir, L"--target", L"off", L"--version", L"1.2.3"},
                    HelperMode::Invalid},
        GrammarCase{"prepare off and more", {L"--prepare-virtual-printer", kDir, L"--target", L"off", L"x"}, HelperMode::Invalid},
        GrammarCase{"prepare keyword case", {L"--prepare-virtual-printer", kDir, L"--target", L"Off"}, HelperMode::Invalid},
        GrammarCase{"prepare target case", {L"--prepare-virtual-printer", kDir, L"--TARGET", L"off"}, HelperMode::Invalid},
        GrammarCase{"prepare empty directory", {L"--prepare-virtual-printer", L"", L"--target", L"off"}, HelperMode::Invalid},
        GrammarCase{"prepare two-part version",
                    {L"--prepare-virtual-printer", kDir, L"--target", L"on", L"--version", L"1.2"},
                    HelperMode::Invalid},
        GrammarCase{"prepare keywords swapped",
                    {L"--prepare-virtual-printer", kDir, L"--version", L"1.2.3", L"--target", L"on"},
                    HelperMode::Invalid},
        GrammarCase{"prepare with 7",
                    {L"--prepare-virtual-printer", kDir, L"--target", L"on", L"--version", L"1.2.3", L"x"},
                    HelperMode::Invalid},
        GrammarCase{"verify two-part version", {L"--verify-reusable-virtual-printer", kDir, L"--version", L"1.2"},
                    HelperMode::Invalid},
        GrammarCase{"verify without version", {L"--verify-reusable-virtual-printer", kDir}, HelperMode::Invalid},
        GrammarCase{"verify with target", {L"--verify-reusable-virtual-printer", kDir, L"--target", L"off"}, HelperMode::Invalid},
        GrammarCase{"verify with 5",
                    {L"--verify-reusable-virtual-printer", kDir, L"--version", L"1.2.3", L"x"},
                    HelperMode::Invalid},
        GrammarCase{"mode 4 with version", {L"--recover-ownerless-legacy", kDir, L"--version", L"1.2.3"}, HelperMode::Invalid}));

TEST(CommandGrammarEveryTwoArgumentSwitch, RejectsAThirdArgument) {
  for (auto mode : {HelperMode::VirtualPrinterOnly, HelperMode::RecoverOwnerlessLegacy, HelperMode::LaunchTrayAsUser,
                    HelperMode::LaunchTrayViaExplorerShell, HelperMode::LaunchZeltAsUser, HelperMode::LaunchZeltViaExplorerShell,
                    HelperMode::PrepareZeltUserData, HelperMode::DisableAutoUpdatesAsUser, HelperMode::ClearUpdateReminderAsUser,
                    HelperMode::RemoveWindowsOcrForInstall}) {
    const std::wstring switch_text = virtual_printer::HelperModeSwitch(mode);
    EXPECT_EQ(ParseHelperMode({switch_text, kDir}), mode);
    EXPECT_EQ(ParseHelperMode({switch_text, kDir, kDir}), HelperMode::Invalid);
  }
}

}  // namespace
