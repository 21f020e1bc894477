// Functions the helper program calls that no other area of the simulation provides.
#include <windows.h>

#include <cwchar>
#include <string_view>

#include <winsim/text.h>

namespace {
std::wstring_view counted(LPCWSTR text, int count) {
  return count < 0 ? std::wstring_view(text) : std::wstring_view(text, static_cast<size_t>(count));
}
}  // namespace

int WINAPI CompareStringOrdinal(LPCWSTR string1, int count1, LPCWSTR string2, int count2, BOOL ignore_case) {
  // Not traced: it touches no machine state. Bad arguments are its only failure.
  if (string1 == nullptr || string2 == nullptr || count1 < -1 || count2 < -1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::wstring_view a = counted(string1, count1);
  const std::wstring_view b = counted(string2, count2);
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    // Units compare as unsigned 16-bit values.
    unsigned x = static_cast<unsigned>(ignore_case ? winsim::upcase(a[i]) : a[i]) & 0xFFFF;
    unsigned y = static_cast<unsigned>(ignore_case ? winsim::upcase(b[i]) : b[i]) & 0xFFFF;
    if (x != y) return x < y ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
  }
  if (a.size() == b.size()) return CSTR_EQUAL;
  return a.size() < b.size() ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
}
