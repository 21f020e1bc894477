// Deletion of the virtual printer's files: the port monitor's DLLs in the system directory,
// and the target's tray program, Ghostscript library and driver package directory. Nothing
// that is a link is ever deleted or followed.
#pragma once

#include <string_view>

#include "reporting.h"

namespace virtual_printer {

inline constexpr wchar_t kPayloadAttributesStep[] = L"GetFileAttributesW";
inline constexpr wchar_t kRejectUnsafePayloadFileStep[] = L"RejectUnsafePayloadFile";
inline constexpr wchar_t kClearReadOnlyStep[] = L"SetFileAttributesW";
inline constexpr wchar_t kDeletePayloadFileStep[] = L"DeleteFileW";

inline constexpr wchar_t kPackageDirectoryExistsStep[] = L"filesystem::exists";
inline constexpr wchar_t kRejectUnsafePayloadDirectoryStep[] = L"RejectUnsafePayloadDirectory";
inline constexpr wchar_t kRejectUnsafePayloadDirectoryEntryStep[] = L"RejectUnsafePayloadDirectoryEntry";
inline constexpr wchar_t kRejectUnknownDriverDirectoryEntryStep[] = L"RejectUnknownDriverDirectoryEntry";
inline constexpr wchar_t kPackageDirectoryWalkStep[] = L"recursive_directory_iterator";
inline constexpr wchar_t kPackageDirectoryRemoveStep[] = L"remove_all";

// Deletes one file, clearing its read-only attribute first. Absent is success; a directory
// or a reparse point is refused.
bool DeletePayloadFile(std::wstring_view path, const FailureReporter& report);

// Deletes the driver package directory with its files. Absent is success. The directory
// must be a plain directory holding only the package files as plain files; anything else
// is refused and nothing is deleted.
bool DeletePackageDirectory(std::wstring_view directory, const FailureReporter& report);

// Both DLLs are attempted; true only if both are gone.
bool DeleteSystemDlls(const FailureReporter& report);

// The tray program, the Ghostscript library and the package directory are all attempted;
// true only if all are gone.
bool DeleteLocalPayload(std::wstring_view target_directory, const FailureReporter& report);

}  // namespace virtual_printer
