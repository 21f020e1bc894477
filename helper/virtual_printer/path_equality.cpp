#include "virtual_printer/path_equality.h"

#include <vector>

namespace virtual_printer {

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsAsciiLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// The length of the root name as Windows' path library finds it: "X:", the "\\?" / "\\."
// / "\??" of a prefixed path, or "\\server"; 0 when there is none.
size_t RootNameLength(std::wstring_view p) {
  if (p.size() >= 2 && IsAsciiLetter(p[0]) && p[1] == L':') return 2;
  if (p.size() >= 4 && IsSeparator(p[0]) && IsSeparator(p[3]) &&
      ((IsSeparator(p[1]) && (p[2] == L'?' || p[2] == L'.')) || (p[1] == L'?' && p[2] == L'?')))
    return 3;
  if (p.size() >= 3 && IsSeparator(p[0]) && IsSeparator(p[1]) && !IsSeparator(p[2])) {
    size_t end = 2;
    while (end < p.size() && !IsSeparator(p[end])) ++end;
    return end;
  }
  return 0;
}

// The standard library's lexically_normal with `\` as the preferred separator.
std::wstring LexicallyNormal(std::wstring_view p) {
  if (p.empty()) return {};
  size_t root_name_length = RootNameLength(p);
  std::wstring root_name(p.substr(0, root_name_length));
  for (wchar_t& c : root_name)
    if (c == L'/') c = L'\\';
  size_t at = root_name_length;
  bool root_directory = at < p.size() && IsSeparator(p[at]);

  // The filenames, with an empty one at the end for a trailing separator.
  std::vector<std::wstring_view> names;
  while (at < p.size()) {
    while (at < p.size() && IsSeparator(p[at])) ++at;
    if (at == p.size()) {
      if (!names.empty()) names.emplace_back();
      break;
    }
    size_t start = at;
    while (at < p.size() && !IsSeparator(p[at])) ++at;
    names.push_back(p.substr(start, at - start));
  }

  std::vector<std::wstring_view> out;
  for (size_t i = 0; i < names.size(); ++i) {
    const bool last = i + 1 == names.size();
    std::wstring_view name = names[i];
    if (name.empty()) {
      if (!out.empty()) out.emplace_back();
    } else if (name == L".") {
      if (last && !out.empty()) out.emplace_back();
    } else if (name == L"..") {
      if (!out.empty() && out.back() != L"..") {
        out.pop_back();
        if (last && !out.empty()) out.emplace_back();
      } else if (!(out.empty() && root_directory)) {
        out.push_back(name);
      }
    } else {
      out.push_back(name);
    }
  }
  // A trailing ".." keeps no separator after it.
  if (out.size() >= 2 && out.back().empty() && out[out.size() - 2] == L"..") out.pop_back();

  std::wstring result = root_name;
  if (root_directory) result += L'\\';
  for (size_t i = 0; i < out.size(); ++i) {
    if (i > 0) result += L'\\';
    result += out[i];
  }
  if (result.empty()) result = L".";
  return result;
}

}  // namespace

std::wstring PathComparisonForm(std::wstring_view path) {
  std::wstring text = LexicallyNormal(path);
  for (wchar_t& c : text) {
    if (c == L'/') c = L'\\';
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  if (text.starts_with(L"\\\\?\\unc\\")) {
    text.replace(0, 8, L"\\\\");
  } else if (text.starts_with(L"\\\\?\\")) {
    text.erase(0, 4);
  }
  while (text.size() > 3 && text.back() == L'\\') text.pop_back();
  return text;
}

bool PathsEqual(std::wstring_view first, std::wstring_view second) {
  if (first.empty() || second.empty()) return false;
  return PathComparisonForm(first) == PathComparisonForm(second);
}

}  // namespace virtual_printer
