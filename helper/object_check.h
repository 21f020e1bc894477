// The check an opened log directory or log file must pass before anything is written
// through it: the log is written elevated into a directory ordinary users can write to.
#pragma once

#include <windows.h>

namespace virtual_printer {

enum class ExpectedObject { File, Directory };

// True when `handle` is a disk object of the expected kind without a reparse point and,
// for a file, with exactly one hard link. On failure the reason is the last error:
// ERROR_INVALID_DATA (wrong object type or kind), ERROR_REPARSE_TAG_INVALID (a reparse
// point), ERROR_TOO_MANY_LINKS (a hard-linked file), or the error of a failed query.
bool CheckLogObject(HANDLE handle, ExpectedObject expected);

}  // namespace virtual_printer
