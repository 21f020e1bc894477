// The helper's modes: one operation per process, chosen by the command line.
#pragma once

#include <cstdint>

namespace virtual_printer {

enum class HelperMode : uint32_t {
  FullUninstall = 0,
  VirtualPrinterOnly = 1,
  PrepareVirtualPrinter = 2,
  VerifyReusableVirtualPrinter = 3,
  RecoverOwnerlessLegacy = 4,
  LaunchTrayAsUser = 5,
  LaunchTrayViaExplorerShell = 6,
  LaunchZeltAsUser = 7,
  LaunchZeltViaExplorerShell = 8,
  PrepareZeltUserData = 9,
  DisableAutoUpdatesAsUser = 10,
  ClearUpdateReminderAsUser = 11,
  RemoveWindowsOcrForInstall = 12,
  Invalid = 13,
};

// The mode's name as the log shows it; every value outside 0 to 12 is "Invalid".
const wchar_t* HelperModeName(HelperMode mode);

}  // namespace virtual_printer
