// What the Win32 file functions share: finding the file object of a handle, the generic
// mapping of file access, and the forms of times and attributes they report.
#pragma once

#include <memory>

#include <winsim/api_call.h>
#include <winsim/fs_file_object.h>
#include <winsim/win32/fileapi.h>

namespace winsim::fs {

// The file object behind `handle` in the calling process; null for other handles.
std::shared_ptr<FileObject> file_object(ApiCall& call, HANDLE handle);

// GENERIC_* to the file rights they stand for.
ACCESS_MASK map_generic(ACCESS_MASK access);

// Attributes as Windows reports them: a file with none shows FILE_ATTRIBUTE_NORMAL.
DWORD reported_attributes(const FsNode& node);

FILETIME to_filetime(uint64_t t);

// Attributes a caller may set (CreateFileW, SetFileAttributesW).
constexpr DWORD kSettableAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                      FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                                      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

}  // namespace winsim::fs
