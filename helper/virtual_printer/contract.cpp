#include "virtual_printer/contract.h"

namespace virtual_printer {

std::wstring JoinPath(std::wstring_view directory, std::wstring_view name) {
  std::wstring joined(directory);
  if (!joined.empty() && joined.back() != L'\\' && joined.back() != L'/') joined += L'\\';
  joined += name;
  return joined;
}

std::wstring MonitorKeyPath() { return JoinPath(kMonitorsKeyPath, kPortMonitorName); }

}  // namespace virtual_printer
