// The target's driver package directory: a plain directory holding only plain files, either
// none or exactly the three package files.
#pragma once

#include <string_view>

#include "reporting.h"
#include "virtual_printer/inspect_answer.h"

namespace virtual_printer {

inline constexpr wchar_t kDriverDirectoryContractStep[] = L"GetFileAttributesW(driver contract)";
inline constexpr wchar_t kDriverDirectoryChildContractStep[] = L"GetFileAttributesW(driver child contract)";
inline constexpr wchar_t kDriverDirectoryListingStep[] = L"EnumerateDriverDirectoryContract";

Inspection InspectDriverDirectory(std::wstring_view target_directory, const FailureReporter& report);

}  // namespace virtual_printer
