// Where the running program's executable is.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace virtual_printer {

// The executable's full path. The buffer starts at MAX_PATH and doubles up to 32768 units;
// a longer path fails with ERROR_FILENAME_EXCED_RANGE. On failure `error` holds the reason.
bool QueryModuleFileName(std::wstring& path, DWORD& error);

// The path without its last component (and without the separator before it, except at a
// drive root), or an empty text when the path has no directory part.
std::wstring_view ParentDirectory(std::wstring_view path);
// The last component of the path.
std::wstring_view LastComponent(std::wstring_view path);

}  // namespace virtual_printer
