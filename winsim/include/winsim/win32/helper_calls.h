// Functions the helper program calls that no other area of the simulation provides.
#pragma once

#include <winsim/win32/types.h>

#define CSTR_LESS_THAN 1
#define CSTR_EQUAL 2
#define CSTR_GREATER_THAN 3

// Ordinal comparison; with `ignore_case` both texts are upper-cased unit by unit first, as
// the file system compares names. A count of -1 means NUL-terminated.
WINSIM_API int WINAPI CompareStringOrdinal(LPCWSTR string1, int count1, LPCWSTR string2, int count2, BOOL ignore_case);
