#include <winsim/fs_path.h>

#include <winsim/text.h>

namespace winsim::fs {

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }
bool is_drive_letter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

PathType path_type(std::wstring_view p) {
  size_t n = p.size();
  if (n == 0) return PathType::Empty;
  if (n >= 2 && is_separator(p[0]) && is_separator(p[1])) {
    if (n >= 3 && (p[2] == L'.' || p[2] == L'?') && (n == 3 || is_separator(p[3])))
      return p[2] == L'.' ? PathType::LocalDevice : PathType::RootLocalDevice;
    return PathType::UncAbsolute;
  }
  if (is_separator(p[0])) return PathType::Rooted;
  // Windows does not check that the character before the colon is a letter.
  if (n >= 2 && p[1] == L':') return n >= 3 && is_separator(p[2]) ? PathType::DriveAbsolute : PathType::DriveRelative;
  return PathType::Relative;
}

std::vector<std::wstring> split(std::wstring_view rest) {
  std::vector<std::wstring> out;
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find(L'\\', start);
    if (end == std::wstring_view::npos) end = rest.size();
    out.emplace_back(rest.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

namespace {

// Applies the component rules to `rest` below a fixed `root`.
std::wstring normalise(std::wstring root, std::wstring_view rest) {
  bool trailing_separator = !rest.empty() && rest.back() == L'\\';
  std::vector<std::wstring> parts;
  for (const auto& c : split(rest))
    if (!c.empty()) parts.push_back(c);
  std::vector<std::wstring> out;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::wstring c = parts[i];
    if (c == L".") continue;
    if (c == L"..") {
      if (!out.empty()) out.pop_back();
      continue;
    }
    bool followed_by_separator = i + 1 < parts.size() || trailing_separator;
    if (followed_by_separator && c.back() == L'.') c.pop_back();
    out.push_back(std::move(c));
  }
  std::wstring result = root;
  for (size_t i = 0; i < out.size(); ++i) {
    if (i > 0) result += L'\\';
    result += out[i];
  }
  if (trailing_separator && !out.empty()) result += L'\\';
  if (!trailing_separator) {
    while (result.size() > root.size() && (result.back() == L'.' || result.back() == L' ')) result.pop_back();
  }
  return result;
}

std::wstring unc_root(const std::wstring& p, size_t* rest_start) {
  size_t server_end = p.find(L'\\', 2);
  if (server_end == std::wstring::npos) {
    *rest_start = p.size();
    return p;
  }
  size_t share_end = p.find(L'\\', server_end + 1);
  if (share_end == std::wstring::npos) {
    *rest_start = p.size();
    return p;
  }
  *rest_start = share_end + 1;
  return p.substr(0, share_end + 1);
}

std::wstring absolute_full_path(const std::wstring& p) {
  switch (path_type(p)) {
    case PathType::UncAbsolute: {
      size_t rest_start = 0;
      std::wstring root = unc_root(p, &rest_start);
      return normalise(root, std::wstring_view(p).substr(rest_start));
    }
    case PathType::LocalDevice:
    case PathType::RootLocalDevice:
      return normalise(p.size() >= 4 ? p.substr(0, 4) : p + L"\\", p.size() >= 4 ? std::wstring_view(p).substr(4) : L"");
    case PathType::DriveAbsolute:
      return normalise(p.substr(0, 3), std::wstring_view(p).substr(3));
    default:
      return p;
  }
}

}  // namespace

std::wstring full_path(std::wstring_view path, std::wstring_view current_directory,
                       const DriveDirectory& drive_directory) {
  if (path.empty()) return {};
  std::wstring p(path);
  for (auto& c : p)
    if (c == L'/') c = L'\\';
  std::wstring cwd(current_directory);
  for (auto& c : cwd)
    if (c == L'/') c = L'\\';

  switch (path_type(p)) {
    case PathType::DriveRelative: {
      wchar_t drive = p[0];
      std::wstring base;
      if (cwd.size() >= 2 && cwd[1] == L':' && upcase(cwd[0]) == upcase(drive)) base = cwd;
      else if (drive_directory) base = drive_directory(drive);
      if (base.empty()) base = std::wstring{drive, L':', L'\\'};
      // The drive's directory keeps its separator: "C:" alone gives "C:\dir\".
      return absolute_full_path(base + L"\\" + p.substr(2));
    }
    case PathType::Rooted: {
      if (path_type(cwd) == PathType::UncAbsolute) {
        size_t rest_start = 0;
        std::wstring root = unc_root(cwd, &rest_start);
        if (!root.empty() && root.back() == L'\\') root.pop_back();
        return absolute_full_path(root + p);
      }
      return absolute_full_path(cwd.substr(0, 2) + p);
    }
    case PathType::Relative:
      return absolute_full_path(cwd + L"\\" + p);
    default:
      return absolute_full_path(p);
  }
}

size_t file_part_offset(std::wstring_view full) {
  if (full.empty() || full.back() == L'\\') return full.size();
  size_t slash = full.rfind(L'\\');
  return slash == std::wstring_view::npos ? 0 : slash + 1;
}

}  // namespace winsim::fs
