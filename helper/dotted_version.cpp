#include "dotted_version.h"

#include <cstdint>

namespace virtual_printer {

namespace {
constexpr int kVersionComponents = 3;
constexpr uint32_t kMaxComponentValue = 65535;
}  // namespace

bool IsDottedVersion(std::wstring_view text) {
  int components = 0;
  size_t pos = 0;
  while (true) {
    size_t end = text.find(L'.', pos);
    std::wstring_view part = text.substr(pos, end == std::wstring_view::npos ? std::wstring_view::npos : end - pos);
    if (++components > kVersionComponents) return false;
    if (part.empty()) return false;
    if (part.size() > 1 && part[0] == L'0') return false;
    uint32_t value = 0;
    for (wchar_t c : part) {
      if (c < L'0' || c > L'9') return false;
      // Checked digit by digit, so a long run of digits cannot overflow.
      value = value * 10 + static_cast<uint32_t>(c - L'0');
      if (value > kMaxComponentValue) return false;
    }
    if (end == std::wstring_view::npos) break;
    pos = end + 1;
  }
  return components == kVersionComponents;
}

}  // namespace virtual_printer
