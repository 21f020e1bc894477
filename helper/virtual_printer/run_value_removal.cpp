#include "virtual_printer/run_value_removal.h"

#include <windows.h>

#include "virtual_printer/contract.h"
#include "virtual_printer/inspect_scopes.h"

namespace virtual_printer {

bool DeleteRunValue(const FailureReporter& report) {
  ScopedRegistryKey run;
  const LSTATUS opened = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKeyPath, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, run.receive());
  if (opened == ERROR_FILE_NOT_FOUND || opened == ERROR_PATH_NOT_FOUND) return true;
  if (opened != ERROR_SUCCESS) {
    report(kOpenRunKeyStep, static_cast<DWORD>(opened));
    return false;
  }
  const LSTATUS deleted = RegDeleteValueW(run.get(), kRunValueName);
  if (deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND) return true;
  report(kDeleteRunValueStep, static_cast<DWORD>(deleted));
  return false;
}

}  // namespace virtual_printer
