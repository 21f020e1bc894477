// The helper's process entry. On Windows the C runtime calls wWinMain; in the Linux build
// tests and the scenario runner call it inside a simulated process.
#pragma once

#include <windows.h>

#ifndef _WIN32
extern "C" int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous_instance, LPWSTR command_line, int show);
#endif

namespace virtual_printer {

// Logs the closing result line "ExitCode=<code> LogPath="<log path>"" and returns `code`.
int ReportExitCode(int code);

}  // namespace virtual_printer
