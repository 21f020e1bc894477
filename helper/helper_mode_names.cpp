#include "helper_mode.h"

namespace virtual_printer {

const wchar_t* HelperModeName(HelperMode mode) {
  switch (mode) {
    case HelperMode::FullUninstall: return L"FullUninstall";
    case HelperMode::VirtualPrinterOnly: return L"VirtualPrinterOnly";
    case HelperMode::PrepareVirtualPrinter: return L"PrepareVirtualPrinter";
    case HelperMode::VerifyReusableVirtualPrinter: return L"VerifyReusableVirtualPrinter";
    case HelperMode::RecoverOwnerlessLegacy: return L"RecoverOwnerlessLegacy";
    case HelperMode::LaunchTrayAsUser: return L"LaunchTrayAsUser";
    case HelperMode::LaunchTrayViaExplorerShell: return L"LaunchTrayViaExplorerShell";
    case HelperMode::LaunchZeltAsUser: return L"LaunchZeltAsUser";
    case HelperMode::LaunchZeltViaExplorerShell: return L"LaunchZeltViaExplorerShell";
    case HelperMode::PrepareZeltUserData: return L"PrepareZeltUserData";
    case HelperMode::DisableAutoUpdatesAsUser: return L"DisableAutoUpdatesAsUser";
    case HelperMode::ClearUpdateReminderAsUser: return L"ClearUpdateReminderAsUser";
    case HelperMode::RemoveWindowsOcrForInstall: return L"RemoveWindowsOcrForInstall";
    case HelperMode::Invalid: break;
  }
  return L"Invalid";
}

}  // namespace virtual_printer
