// Mode 1: the whole virtual printer of the target directory removed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "virtual_printer/cleanup_operations.h"

namespace virtual_printer {

inline constexpr wchar_t kInvalidVirtualPrinterCleanupArgumentsStep[] = L"InvalidVirtualPrinterCleanupArguments";
inline constexpr int32_t kInvalidModeArgumentsCode = 1;

// `arguments` is the command line after the program name: the mode's switch and the target
// directory. Anything else answers 1; otherwise the cleanup's answer.
int32_t RunVirtualPrinterOnlyMode(const std::vector<std::wstring>& arguments, CleanupOperations& operations);

}  // namespace virtual_printer
