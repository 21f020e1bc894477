// The spelling rules for paths the helper is given: local, drive-absolute and plain.
#pragma once

#include <string>
#include <string_view>

namespace virtual_printer {

// The lexical half: 1 to 32767 units without NUL, `/` read as `\`, a leading `\\?\` removed
// (`\\?\UNC\` and `\\.\` refused), a drive letter, colon and backslash at the start, and
// only plain components after it. No file system access.
bool NormalizePackagePathLexically(std::wstring_view text, std::wstring& path);

// The components after the drive root ("C:\"): none empty, "." or "..", none holding ":",
// none ending in "." or a blank; one trailing backslash is allowed.
bool PackagePathComponentsValid(std::wstring_view path);

// The lexical rules, a local drive (removable, fixed, CD-ROM or RAM disk), and the full
// path as Windows forms it, which must obey the same rules; the result has no trailing
// backslash except at a drive root. Failures are silent: the caller reports them.
bool NormalizePackagePath(std::wstring_view text, std::wstring& path);

}  // namespace virtual_printer
