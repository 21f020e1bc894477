// Path equality as every contract check uses it: lexical only, no file system access.
#pragma once

#include <string>
#include <string_view>

namespace virtual_printer {

// The comparison form of a path: lexically normalised with Windows' rules (drive letters,
// UNC and `\\?\` roots; `\` and `/` both separators; "." and ".." resolved), every `/` made
// `\`, ASCII letters lowered, the long-path prefix dropped (`\\?\unc\` becomes `\\`), and
// trailing `\` removed while the text is longer than 3 characters.
std::wstring PathComparisonForm(std::wstring_view path);

// False when either text is empty; otherwise whether both comparison forms are equal.
bool PathsEqual(std::wstring_view first, std::wstring_view second);

}  // namespace virtual_printer
