// How the inspections compare the names of Windows objects: without regard to case, and a
// missing name never matches.
#pragma once

#include <windows.h>

#include <string_view>

namespace virtual_printer {

inline bool NamesEqual(const wchar_t* name, std::wstring_view expected) {
  if (name == nullptr) return false;
  const std::wstring_view actual(name);
  return CompareStringOrdinal(actual.data(), static_cast<int>(actual.size()), expected.data(),
                              static_cast<int>(expected.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace virtual_printer
