// Process, thread, error, time, memory, text and debugger functions.
#pragma once

#include <winsim/win32/types.h>

#define CP_ACP 0
#define CP_UTF8 65001
#define WC_ERR_INVALID_CHARS 0x00000080
#define MB_ERR_INVALID_CHARS 0x00000008

#define LMEM_FIXED 0x0000
#define LMEM_ZEROINIT 0x0040
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

WINSIM_API DWORD WINAPI GetLastError(void);
WINSIM_API void WINAPI SetLastError(DWORD error);
WINSIM_API BOOL WINAPI CloseHandle(HANDLE object);

WINSIM_API HANDLE WINAPI GetCurrentProcess(void);
WINSIM_API DWORD WINAPI GetCurrentProcessId(void);
WINSIM_API HANDLE WINAPI GetCurrentThread(void);
WINSIM_API DWORD WINAPI GetCurrentThreadId(void);
WINSIM_API BOOL WINAPI ProcessIdToSessionId(DWORD process_id, DWORD* session_id);

WINSIM_API void WINAPI Sleep(DWORD milliseconds);
WINSIM_API DWORD WINAPI GetTickCount(void);
WINSIM_API ULONGLONG WINAPI GetTickCount64(void);
WINSIM_API void WINAPI GetLocalTime(LPSYSTEMTIME time);
WINSIM_API void WINAPI GetSystemTime(LPSYSTEMTIME time);
WINSIM_API void WINAPI GetSystemTimeAsFileTime(LPFILETIME time);

WINSIM_API HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T bytes);
WINSIM_API HLOCAL WINAPI LocalFree(HLOCAL memory);

WINSIM_API void WINAPI OutputDebugStringW(LPCWSTR text);

WINSIM_API LPWSTR WINAPI GetCommandLineW(void);
WINSIM_API DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
WINSIM_API DWORD WINAPI GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
WINSIM_API DWORD WINAPI GetTempPathW(DWORD size, LPWSTR buffer);

WINSIM_API int WINAPI WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR wide, int wide_count, LPSTR multi,
                                          int multi_size, LPCSTR default_char, LPBOOL used_default_char);
WINSIM_API int WINAPI MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR multi, int multi_count, LPWSTR wide,
                                          int wide_size);
