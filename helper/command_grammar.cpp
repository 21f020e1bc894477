#include "command_grammar.h"

#include "dotted_version.h"

namespace virtual_printer {

namespace {

struct ModeSwitch {
  HelperMode mode;
  const wchar_t* text;
  bool takes_only_directory;  // the form "switch DIR"
};

constexpr ModeSwitch kModeSwitches[] = {
    {HelperMode::VirtualPrinterOnly, L"--virtual-printer-only", true},
    {HelperMode::PrepareVirtualPrinter, L"--prepare-virtual-printer", false},
    {HelperMode::VerifyReusableVirtualPrinter, L"--verify-reusable-virtual-printer", false},
    {HelperMode::RecoverOwnerlessLegacy, L"--recover-ownerless-legacy", true},
    {HelperMode::LaunchTrayAsUser, L"--launch-tray-as-user", true},
    {HelperMode::LaunchTrayViaExplorerShell, L"--launch-tray-via-explorer", true},
    {HelperMode::LaunchZeltAsUser, L"--launch-zelt-as-user", true},
    {HelperMode::LaunchZeltViaExplorerShell, L"--launch-zelt-via-explorer", true},
    {HelperMode::PrepareZeltUserData, L"--prepare-zelt-user-data", true},
    {HelperMode::DisableAutoUpdatesAsUser, L"--disable-auto-updates-as-user", true},
    {HelperMode::ClearUpdateReminderAsUser, L"--clear-update-reminder-as-user", true},
    {HelperMode::RemoveWindowsOcrForInstall, L"--remove-windows-ocr-for-install", true},
};

constexpr const wchar_t* kTargetKeyword = L"--target";
constexpr const wchar_t* kTargetOn = L"on";
constexpr const wchar_t* kTargetOff = L"off";
constexpr const wchar_t* kVersionKeyword = L"--version";

}  // namespace

const wchar_t* HelperModeSwitch(HelperMode mode) {
  for (const ModeSwitch& s : kModeSwitches)
    if (s.mode == mode) return s.text;
  return nullptr;
}

HelperMode ParseHelperMode(const std::vector<std::wstring>& a) {
  const size_t n = a.size();
  if (n < 2 || a[1].empty()) return HelperMode::Invalid;

  if (a[0] == HelperModeSwitch(HelperMode::PrepareVirtualPrinter)) {
    if (n == 4 && a[2] == kTargetKeyword && a[3] == kTargetOff) return HelperMode::PrepareVirtualPrinter;
    if (n == 6 && a[2] == kTargetKeyword && a[3] == kTargetOn && a[4] == kVersionKeyword && IsDottedVersion(a[5]))
      return HelperMode::PrepareVirtualPrinter;
    return HelperMode::Invalid;
  }
  if (a[0] == HelperModeSwitch(HelperMode::VerifyReusableVirtualPrinter)) {
    if (n == 4 && a[2] == kVersionKeyword && IsDottedVersion(a[3])) return HelperMode::VerifyReusableVirtualPrinter;
    return HelperMode::Invalid;
  }
  if (n != 2) return HelperMode::Invalid;
  for (const ModeSwitch& s : kModeSwitches)
    if (s.takes_only_directory && a[0] == s.text) return s.mode;
  return HelperMode::Invalid;
}

}  // namespace virtual_printer
