#include "virtual_printer/contract_inspection.h"

#include <windows.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "virtual_printer/contract.h"
#include "virtual_printer/inspect_answer.h"
#include "virtual_printer/inspect_driver.h"
#include "virtual_printer/inspect_driver_directory.h"
#include "virtual_printer/inspect_monitor.h"
#include "virtual_printer/inspect_payload_file.h"
#include "virtual_printer/inspect_port.h"
#include "virtual_printer/inspect_queue.h"
#include "virtual_printer/inspect_queue_consumers.h"
#include "virtual_printer/inspect_registry_probe.h"
#include "virtual_printer/inspect_run_value.h"

namespace virtual_printer {
namespace {

// The error codes of the lines: a piece that does not match, another queue on the driver
// or the port, a 32-bit owner marker, an inspection that failed.
constexpr DWORD kMismatchError = ERROR_INVALID_DATA;
constexpr DWORD kSharedUseError = 3001;  // ERROR_PRINTER_DRIVER_IN_USE
constexpr DWORD kWrongViewError = 1307;  // ERROR_INVALID_OWNER
constexpr DWORD kInspectionFailedError = 31;  // ERROR_GEN_FAILURE

constexpr UINT kInitialSystemDirectoryLength = MAX_PATH;

std::optional<std::wstring> SystemDirectory() {
  std::vector<wchar_t> buffer(kInitialSystemDirectoryLength, L'\0');
  while (true) {
    const UINT length = GetSystemDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
    if (length == 0) return std::nullopt;
    if (length < buffer.size()) return std::wstring(buffer.data(), length);
    // Too small: the length needed, terminator included.
    buffer.assign(length, L'\0');
  }
}

}  // namespace

ContractInspection InspectCleanupContract(std::wstring_view target_directory, const FailureReporter& report) {
  bool conflict = false;

  switch (ProbeRegistryKey(HKEY_LOCAL_MACHINE, kOwnerMarkerKeyPath, KEY_WOW64_32KEY, report)) {
    case Probe::kFailed:
      return ContractInspection::kError;
    case Probe::kPresent:
      report(kUnexpected32BitOwnerMarkerStep, kWrongViewError);
      conflict = true;
      break;
    case Probe::kAbsent:
      break;
  }

  switch (InspectQueue(report)) {
    case Inspection::kFailed:
      report(kQueueContractMismatchStep, kInspectionFailedError);
      return ContractInspection::kError;
    case Inspection::kMismatch:
      report(kQueueContractMismatchStep, kMismatchError);
      conflict = true;
      break;
    default:
      break;
  }

  switch (InspectDriver(report)) {
    case Inspection::kFailed:
      return ContractInspection::kError;
    case Inspection::kMismatch:
      report(kDriverContractMismatchStep, kMismatchError);
      conflict = true;
      break;
    default:
      break;
  }

  const QueueConsumers driver_users = InspectQueuesUsingDriver(report);
  if (!driver_users.listed) return ContractInspection::kError;
  if (driver_users.use == QueueUse::kOtherQueue) {
    report(kUnexpectedQueueUsesDriverStep, kSharedUseError);
    conflict = true;
  }

  const QueueConsumers port_users = InspectQueuesUsingPort(report);
  if (!port_users.listed) return ContractInspection::kError;
  if (port_users.use == QueueUse::kOtherQueue) {
    report(kUnexpectedQueueUsesPortStep, kSharedUseError);
    conflict = true;
  }

  switch (InspectPort(report)) {
    case Inspection::kFailed:
      return ContractInspection::kError;
    case Inspection::kMismatch:
      report(kPortContractMismatchStep, kMismatchError);
      conflict = true;
      break;
    default:
      break;
  }

  const std::optional<std::wstring> system_directory = SystemDirectory();
  if (!system_directory) return ContractInspection::kError;

  // All of these are inspected before any is reported.
  struct Row {
    Inspection answer;
    const wchar_t* step;
  };
  const std::array<Row, 7> rows = {{
      {InspectMonitor(*system_directory, report), kMonitorContractMismatchStep},
      {InspectRunValue(target_directory, report), kRunContractMismatchStep},
      {InspectPayloadFile(JoinPath(*system_directory, kPortMonitorDll), report), kSystemPortDllContractMismatchStep},
      {InspectPayloadFile(JoinPath(*system_directory, kPortMonitorUiDll), report),
       kSystemPortUiDllContractMismatchStep},
      {InspectPayloadFile(JoinPath(target_directory, kTrayProgram), report), kTrayPayloadContractMismatchStep},
      {InspectPayloadFile(JoinPath(target_directory, kGhostscriptLibrary), report),
       kGhostscriptPayloadContractMismatchStep},
      {InspectDriverDirectory(target_directory, report), kDriverDirectoryContractMismatchStep},
  }};
  for (const Row& row : rows) {
    if (row.answer == Inspection::kFailed) {
      report(row.step, kInspectionFailedError);
      return ContractInspection::kError;
    }
    if (row.answer == Inspection::kMismatch) {
      report(row.step, kMismatchError);
      conflict = true;
    }
  }
  return conflict ? ContractInspection::kConflict : ContractInspection::kClean;
}

}  // namespace virtual_printer
