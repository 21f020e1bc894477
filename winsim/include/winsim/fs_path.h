// The lexical path rules of Windows (what GetFullPathNameW does), with no file system behind
// them.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace winsim::fs {

enum class PathType {
  Empty,
  UncAbsolute,      // \\server\share\...
  DriveAbsolute,    // C:\...
  DriveRelative,    // C:foo
  Rooted,           // \foo
  Relative,         // foo
  LocalDevice,      // \\.\...
  RootLocalDevice,  // \\?\... (passed through as it is)
};

// Either separator counts, as Windows classifies paths.
PathType path_type(std::wstring_view path);

// The current directory of a drive other than the current one ("=D:" in the environment);
// empty when there is none, and the drive's root is used.
using DriveDirectory = std::function<std::wstring(wchar_t drive)>;

// GetFullPathNameW's answer: relative forms completed from `current_directory`, `/` turned
// into `\`, runs of separators collapsed, `.` and `..` applied without climbing above the
// root, one trailing dot removed from inner components and all trailing dots and spaces from
// the last one. `\\?\` and `\\.\` paths are normalised below that prefix (only opening a
// file takes `\\?\` literally). Empty for an empty path.
std::wstring full_path(std::wstring_view path, std::wstring_view current_directory,
                       const DriveDirectory& drive_directory = {});

// Where the last component of a full path starts (its length when the path ends in a
// separator or is only a root).
size_t file_part_offset(std::wstring_view full);

// "a\b\c" to {"a", "b", "c"}; empty components are kept, so that callers can refuse them.
std::vector<std::wstring> split(std::wstring_view rest);

bool is_separator(wchar_t c);
bool is_drive_letter(wchar_t c);

}  // namespace winsim::fs
