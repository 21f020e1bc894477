#include "virtual_printer/port_monitor_removal.h"

#include <windows.h>

#include "virtual_printer/contract.h"
#include "virtual_printer/inspect_scopes.h"

namespace virtual_printer {
namespace {

constexpr REGSAM kMonitorsAccess =
    DELETE | READ_CONTROL | KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY;

bool RemovedOrAbsent(LSTATUS status) {
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND;
}

}  // namespace

bool DeletePortMonitor(const FailureReporter& report) {
  ScopedRegistryKey monitors;
  const LSTATUS opened =
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, kMonitorsKeyPath, 0, kMonitorsAccess | KEY_WOW64_64KEY, monitors.receive());
  if (opened == ERROR_FILE_NOT_FOUND || opened == ERROR_PATH_NOT_FOUND) return true;
  if (opened != ERROR_SUCCESS) {
    report(kOpenMonitorsKeyStep, static_cast<DWORD>(opened));
    return false;
  }
  const LSTATUS deleted = RegDeleteTreeW(monitors.get(), kPortMonitorName);
  if (RemovedOrAbsent(deleted)) return true;
  report(kDeleteMonitorKeyStep, static_cast<DWORD>(deleted));
  return false;
}

}  // namespace virtual_printer
