#include "virtual_printer/inspect_monitor.h"

#include <windows.h>
#include <winspool.h>

#include <optional>
#include <string>

#include "virtual_printer/contract.h"
#include "virtual_printer/inspect_names.h"
#include "virtual_printer/inspect_registry_text.h"
#include "virtual_printer/inspect_scopes.h"
#include "virtual_printer/inspect_spooler_listing.h"
#include "virtual_printer/path_equality.h"

namespace virtual_printer {
namespace {

// A bare DLL name is loaded from the system directory.
std::wstring ResolveMonitorDll(std::wstring_view dll, std::wstring_view system_directory) {
  if (dll.find_first_of(L"\\/:") != std::wstring_view::npos) return std::wstring(dll);
  return JoinPath(system_directory, dll);
}

Inspection InspectMonitorKey(const FailureReporter& report) {
  ScopedRegistryKey key;
  const std::wstring path = MonitorKeyPath();
  const LSTATUS opened =
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, key.receive());
  if (opened != ERROR_SUCCESS) {
    report(kMonitorKeyContractStep, static_cast<DWORD>(opened));
    return Inspection::kFailed;
  }
  DWORD subkeys = 0;
  DWORD values = 0;
  if (RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                       nullptr, nullptr) != ERROR_SUCCESS ||
      subkeys != 0 || values != 1)
    return Inspection::kMismatch;
  const std::optional<std::wstring> dll = ReadRegistryTextValue(key.get(), kMonitorDriverValueName);
  return dll && NamesEqual(dll->c_str(), kPortMonitorDll) ? Inspection::kConforming : Inspection::kMismatch;
}

}  // namespace

Inspection InspectMonitor(std::wstring_view system_directory, const FailureReporter& report) {
  const SpoolerListing listing = ListSpooler(
      [](LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned) {
        return EnumMonitorsW(nullptr, 2, buffer, size, needed, returned);
      },
      kMonitorContractSizeStep, kMonitorContractStep, report);
  if (!listing.listed) return Inspection::kFailed;
  const auto* monitors = listing.entries<MONITOR_INFO_2W>();
  for (DWORD i = 0; i < listing.count; ++i) {
    const MONITOR_INFO_2W& monitor = monitors[i];
    if (!NamesEqual(monitor.pName, kPortMonitorName)) continue;
    if (!NamesEqual(monitor.pEnvironment, kPrinterEnvironment) || monitor.pDLLName == nullptr ||
        monitor.pDLLName[0] == L'\0')
      return Inspection::kMismatch;
    if (!PathsEqual(ResolveMonitorDll(monitor.pDLLName, system_directory),
                    JoinPath(system_directory, kPortMonitorDll)))
      return Inspection::kMismatch;
    return InspectMonitorKey(report);
  }
  return Inspection::kAbsent;
}

}  // namespace virtual_printer
