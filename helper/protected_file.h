// Files whose security is exactly a given SDDL: created with it and verified before use, a
// protected UTF-8 text write that never overwrites, and an atomic replacement.
#pragma once

#include <windows.h>

#include <string_view>

#include "scoped_handle.h"

namespace virtual_printer {

// Owner and group Administrators; full file access for the system account and Administrators only.
inline constexpr wchar_t kProtectedFileSddl[] = L"O:BAG:BAD:P(A;;FA;;;SY)(A;;FA;;;BA)";
// The temporary file of a replacement: the target path, this, and a new GUID with braces.
inline constexpr wchar_t kReplacementInfix[] = L".tmp.";

// Creates a new file carrying `sddl` (create) or opens an existing one (not create), and hands
// out the handle only if it is a plain disk file with one link whose security is exactly
// `sddl`. False leaves the reason as the last error (13 for the wrong kind of file).
bool CreateProtectedFile(std::wstring_view path, bool create, DWORD access, DWORD share, std::wstring_view sddl,
                         ScopedHandle& file);

// Writes `text` as UTF-8 to a new protected file (the file must not exist), or appends it to
// an existing protected file. Flushed; true only if every byte was written.
bool WriteProtectedText(std::wstring_view path, std::wstring_view text, bool append);

// Replaces the file at `path` with `bytes` in one rename: written to a protected temporary
// file beside it first, which is removed again on failure. The old file stays untouched
// unless the replacement succeeds.
bool ReplaceFileAtomically(std::wstring_view path, const BYTE* bytes, ULONGLONG size, std::wstring_view sddl);

}  // namespace virtual_printer
