// Reading registry text values for the inspections.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "virtual_printer/registry_text.h"

namespace virtual_printer {

// RegQueryValueExW counts text in bytes of wchar_t: on Windows that is UTF-16LE, where
// wchar_t is wider (the Linux build) each unit takes sizeof(wchar_t) bytes. The largest
// registry text in the API's bytes:
inline constexpr DWORD kMaxRegistryTextApiBytes =
    static_cast<DWORD>(kMaxRegistryTextBytes / sizeof(char16_t) * sizeof(wchar_t));

// The value's bytes as RegQueryValueExW gave them, as the UTF-16LE bytes DecodeRegistryText
// takes. Data that is not whole units keeps an odd length, which it refuses.
std::vector<BYTE> RegistryDataAsUtf16(const std::vector<BYTE>& api_data);

// The value's text when both calls succeed with the same size (one unit up to the largest
// registry text) and DecodeRegistryText accepts it; nothing otherwise, whatever the reason.
std::optional<std::wstring> ReadRegistryTextValue(HKEY key, const wchar_t* value_name);

}  // namespace virtual_printer
