// Shell functions of the Linux build.
#pragma once

#include <windows.h>

WINSIM_API LPWSTR* WINAPI CommandLineToArgvW(LPCWSTR command_line, int* count);
