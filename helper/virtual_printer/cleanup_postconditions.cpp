#include "virtual_printer/cleanup_postconditions.h"

#include <windows.h>
#include <winspool.h>

#include <optional>
#include <string>
#include <vector>

#include "virtual_printer/cleanup_operations.h"
#include "virtual_printer/contract.h"
#include "virtual_printer/inspect_answer.h"
#include "virtual_printer/inspect_driver.h"
#include "virtual_printer/inspect_port.h"
#include "virtual_printer/inspect_registry_probe.h"
#include "virtual_printer/inspect_scopes.h"
#include "virtual_printer/system_directory.h"

namespace virtual_printer {
namespace {

bool NotFound(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

Probe ProbeQueue(const FailureReporter& report) {
  std::wstring name(kPrinterQueueName);
  ScopedPrinterHandle printer;
  if (OpenPrinterW(name.data(), printer.receive(), nullptr)) return Probe::kPresent;
  const DWORD error = GetLastError();
  if (error == ERROR_INVALID_PRINTER_NAME || error == ERROR_FILE_NOT_FOUND) return Probe::kAbsent;
  report(kQueueProbeStep, error);
  return Probe::kFailed;
}

// Present whether or not it matches the contract: anything left counts.
Probe FromInspection(Inspection inspection) {
  switch (inspection) {
    case Inspection::kAbsent:
      return Probe::kAbsent;
    case Inspection::kFailed:
      return Probe::kFailed;
    case Inspection::kConforming:
    case Inspection::kMismatch:
      break;
  }
  return Probe::kPresent;
}

Probe ProbeRunValue(const FailureReporter& report) {
  ScopedRegistryKey run;
  const LSTATUS opened =
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKeyPath, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, run.receive());
  if (NotFound(static_cast<DWORD>(opened))) return Probe::kAbsent;
  if (opened != ERROR_SUCCESS) {
    report(kRunKeyProbeStep, static_cast<DWORD>(opened));
    return Probe::kFailed;
  }
  const LSTATUS queried = RegQueryValueExW(run.get(), kRunValueName, nullptr, nullptr, nullptr, nullptr);
  if (queried == ERROR_SUCCESS) return Probe::kPresent;
  if (NotFound(static_cast<DWORD>(queried))) return Probe::kAbsent;
  report(kRunValueProbeStep, static_cast<DWORD>(queried));
  return Probe::kFailed;
}

// Any object at the path counts, a link included.
Probe ProbePath(const std::wstring& path, const FailureReporter& report) {
  if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return Probe::kPresent;
  const DWORD error = GetLastError();
  if (NotFound(error)) return Probe::kAbsent;
  report(kFileProbeStep, error);
  return Probe::kFailed;
}

}  // namespace

bool VerifyCleanupPostconditions(std::wstring_view target_directory, int32_t& failure_code,
                                 const FailureReporter& report) {
  const std::optional<std::wstring> system_directory = QuerySystemDirectory(report);
  if (!system_directory) {
    failure_code = kProbeFailureCode;
    return false;
  }
  const Probe probes[] = {
      ProbeRegistryKey(HKEY_LOCAL_MACHINE, kOwnerMarkerKeyPath, KEY_WOW64_32KEY, report),
      ProbeQueue(report),
      FromInspection(InspectDriver(report)),
      FromInspection(InspectPort(report)),
      ProbeRegistryKey(HKEY_LOCAL_MACHINE, MonitorKeyPath().c_str(), KEY_WOW64_64KEY, report),
      ProbeRunValue(report),
      ProbePath(JoinPath(*system_directory, kPortMonitorDll), report),
      ProbePath(JoinPath(*system_directory, kPortMonitorUiDll), report),
      ProbePath(JoinPath(target_directory, kTrayProgram), report),
      ProbePath(JoinPath(target_directory, kGhostscriptLibrary), report),
      ProbePath(JoinPath(target_directory, kDriverPackageDirectory), report),
  };
  bool failed = false;
  bool present = false;
  for (const Probe probe : probes) {
    failed = failed || probe == Probe::kFailed;
    present = present || probe == Probe::kPresent;
  }
  if (failed) {
    failure_code = kProbeFailureCode;
    return false;
  }
  if (present) {
    failure_code = kStillPresentFailureCode;
    return false;
  }
  return true;
}

}  // namespace virtual_printer
