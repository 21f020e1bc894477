// Whether the installed virtual printer is exactly the contract's, for the target directory:
// the check before anything is removed. Absent pieces are never a conflict.
#pragma once

#include <string_view>

#include "reporting.h"

namespace virtual_printer {

inline constexpr wchar_t kUnexpected32BitOwnerMarkerStep[] = L"Unexpected32BitOwnerMarker";
inline constexpr wchar_t kQueueContractMismatchStep[] = L"QueueContractMismatch";
inline constexpr wchar_t kDriverContractMismatchStep[] = L"DriverContractMismatch";
inline constexpr wchar_t kUnexpectedQueueUsesDriverStep[] = L"UnexpectedQueueUsesPrinterDriver";
inline constexpr wchar_t kUnexpectedQueueUsesPortStep[] = L"UnexpectedQueueUsesPrinterPort";
inline constexpr wchar_t kPortContractMismatchStep[] = L"PortContractMismatch";
inline constexpr wchar_t kMonitorContractMismatchStep[] = L"MonitorContractMismatch";
inline constexpr wchar_t kRunContractMismatchStep[] = L"RunContractMismatch";
inline constexpr wchar_t kSystemPortDllContractMismatchStep[] = L"SystemPortDllContractMismatch";
inline constexpr wchar_t kSystemPortUiDllContractMismatchStep[] = L"SystemPortUiDllContractMismatch";
inline constexpr wchar_t kTrayPayloadContractMismatchStep[] = L"TrayPayloadContractMismatch";
inline constexpr wchar_t kGhostscriptPayloadContractMismatchStep[] = L"GhostscriptPayloadContractMismatch";
inline constexpr wchar_t kDriverDirectoryContractMismatchStep[] = L"DriverDirectoryContractMismatch";

enum class ContractInspection { kClean = 0, kConflict = 1, kError = 2 };

// Every conflict is reported and the inspection goes on; an inspection error stops it at
// once, after the conflicts found before it.
ContractInspection InspectCleanupContract(std::wstring_view target_directory, const FailureReporter& report);

}  // namespace virtual_printer
