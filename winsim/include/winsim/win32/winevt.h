// Event log: event sources and reported events.
#pragma once

#include <winsim/win32/types.h>

#define EVENTLOG_SUCCESS 0x0000
#define EVENTLOG_ERROR_TYPE 0x0001
#define EVENTLOG_WARNING_TYPE 0x0002
#define EVENTLOG_INFORMATION_TYPE 0x0004
#define EVENTLOG_AUDIT_SUCCESS 0x0008
#define EVENTLOG_AUDIT_FAILURE 0x0010

typedef void* PSID;

WINSIM_API HANDLE WINAPI RegisterEventSourceW(LPCWSTR server_name, LPCWSTR source_name);
WINSIM_API BOOL WINAPI ReportEventW(HANDLE event_log, WORD type, WORD category, DWORD event_id, PSID user_sid,
                                    WORD string_count, DWORD data_size, LPCWSTR* strings, LPVOID raw_data);
WINSIM_API BOOL WINAPI DeregisterEventSource(HANDLE event_log);
