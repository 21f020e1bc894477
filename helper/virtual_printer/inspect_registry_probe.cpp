#include "virtual_printer/inspect_registry_probe.h"

#include "virtual_printer/inspect_scopes.h"

namespace virtual_printer {

Probe ProbeRegistryKey(HKEY root, const wchar_t* path, REGSAM view, const FailureReporter& report) {
  ScopedRegistryKey key;
  const LSTATUS opened = RegOpenKeyExW(root, path, 0, KEY_QUERY_VALUE | view, key.receive());
  if (opened == ERROR_SUCCESS) return Probe::kPresent;
  if (opened == ERROR_FILE_NOT_FOUND || opened == ERROR_PATH_NOT_FOUND) return Probe::kAbsent;
  report(kRegistryProbeStep, static_cast<DWORD>(opened));
  return Probe::kFailed;
}

}  // namespace virtual_printer
