// The process's current directory.
#pragma once

#include <winsim/win32/types.h>

WINSIM_API DWORD WINAPI GetCurrentDirectoryW(DWORD size, LPWSTR buffer);
WINSIM_API BOOL WINAPI SetCurrentDirectoryW(LPCWSTR path);
