// The callbacks through which every subsystem of the helper writes its log lines.
#pragma once

#include <windows.h>

#include <functional>
#include <string_view>

namespace virtual_printer {

// A failed step: its name and the 32-bit Windows error code.
using FailureReporter = std::function<void(std::wstring_view step, DWORD error)>;
// One informational line.
using InfoLogger = std::function<void(std::wstring_view message)>;

// The callbacks over the cleanup log.
FailureReporter CleanupLogFailureReporter();
InfoLogger CleanupLogInfoLogger();

}  // namespace virtual_printer
