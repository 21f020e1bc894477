// A payload file (a system-directory DLL, the tray program, the Ghostscript library): it
// must be a file, neither a directory nor a reparse point.
#pragma once

#include <string_view>

#include "reporting.h"
#include "virtual_printer/inspect_answer.h"

namespace virtual_printer {

inline constexpr wchar_t kPayloadContractStep[] = L"GetFileAttributesW(payload contract)";

Inspection InspectPayloadFile(std::wstring_view path, const FailureReporter& report);

}  // namespace virtual_printer
