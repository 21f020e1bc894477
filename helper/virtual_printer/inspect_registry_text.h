// Reading registry text values for the inspections.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "virtual_printer/registry_text.h"

namespace virtual_printer {

// The value's text when both calls succeed with the same size (one unit up to the largest
// registry text) and DecodeRegistryText accepts it; nothing otherwise, whatever the reason.
std::optional<std::wstring> ReadRegistryTextValue(HKEY key, const wchar_t* value_name);

}  // namespace virtual_printer
