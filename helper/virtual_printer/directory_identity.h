// Whether two paths name the same directory, by volume serial number and 128-bit file id.
#pragma once

#include <string_view>

namespace virtual_printer {

inline constexpr wchar_t kCompareDirectoryIdentityStep[] = L"CompareDirectoryIdentity";
inline constexpr wchar_t kCompareDirectoryIdentityOpenStep[] = L"CreateFileW(CompareDirectoryIdentity)";
inline constexpr wchar_t kStandardInfoStep[] = L"GetFileInformationByHandleEx(FileStandardInfo)";
inline constexpr wchar_t kFileIdInfoStep[] = L"GetFileInformationByHandleEx(FileIdInfo)";

// Opens both paths following links and junctions; each must be a directory. Every failure
// is reported to the cleanup log, a difference as "CompareDirectoryIdentity" with 17.
bool CompareDirectoryIdentity(std::wstring_view first, std::wstring_view second);

}  // namespace virtual_printer
