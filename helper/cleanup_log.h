// The cleanup log: one UTF-8 text file in the temporary directory that every run appends
// to, and the debugger output for failures. Nothing stays open between writes.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "scoped_handle.h"

namespace virtual_printer {

inline constexpr wchar_t kCleanupLogFileName[] = L"ZELTVirtualPrinterCleanup.log";
// Used when the regular file cannot be used safely; holds the process id.
inline constexpr wchar_t kCleanupLogFallbackPattern[] = L"ZELTVirtualPrinterCleanup-%lu.log";
// Sent to the debugger (never to the log) when appending a line failed.
inline constexpr wchar_t kLogWriteFailedMessage[] = L"WriteFile(cleanup log) failed";

// Longest formatted log line and failure text, in UTF-16 units.
inline constexpr size_t kMaxLogLineLength = 2047;
inline constexpr size_t kMaxFailureTextLength = 255;

// Opens the log file for appending after checking the directory and the file; falls back
// to the per-process file. False when neither can be used; the reason is the last error.
bool OpenCleanupLog(std::wstring& path, ScopedHandle& handle);

// Appends one line with time stamp and process id. Never fails its caller.
void AppendLogLine(std::wstring_view message);

// Sends "[ZELTVirtualPrinterCleanup] <step> failed, error=<error>" to the debugger and
// appends it to the log.
void ReportFailure(std::wstring_view step, DWORD error);

// The log file a line would go to now, or an empty text when none can be opened.
std::wstring CleanupLogPath();

// The formatted line, with its line end; a message too long for one line is cut.
std::wstring FormatLogLine(const SYSTEMTIME& time, DWORD process_id, std::wstring_view message);
// The failure text; a step name too long for it is cut.
std::wstring FormatFailureText(std::wstring_view step, DWORD error);

}  // namespace virtual_printer
