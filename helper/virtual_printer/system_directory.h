// The system directory, where the port monitor's DLLs live.
#pragma once

#include <optional>
#include <string>

#include "reporting.h"

namespace virtual_printer {

inline constexpr wchar_t kSystemDirectoryStep[] = L"GetSystemDirectoryW";

// The system directory, the buffer enlarged until the path fits; a failure is reported.
std::optional<std::wstring> QuerySystemDirectory(const FailureReporter& report);

}  // namespace virtual_printer
