// What the file system says an open handle's path is, in the helper's normal form.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace virtual_printer {

// The handle's normalised DOS path without its `\\?\` prefix, put through
// NormalizePackagePath. A network path is refused. Silent on failure.
bool NormalizedFinalPath(HANDLE handle, std::wstring& path);

// Path texts compared as the file system compares names: ordinal, without regard to case.
bool PathTextsEqualIgnoringCase(std::wstring_view a, std::wstring_view b);

}  // namespace virtual_printer
