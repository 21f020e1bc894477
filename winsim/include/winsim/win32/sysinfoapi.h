// Where Windows lives.
#pragma once

#include <winsim/win32/types.h>

WINSIM_API UINT WINAPI GetSystemDirectoryW(LPWSTR buffer, UINT size);
