#include "reporting.h"

#include "cleanup_log.h"

namespace virtual_printer {

FailureReporter CleanupLogFailureReporter() {
  return [](std::wstring_view step, DWORD error) { ReportFailure(step, error); };
}

InfoLogger CleanupLogInfoLogger() {
  return [](std::wstring_view message) { AppendLogLine(message); };
}

}  // namespace virtual_printer
