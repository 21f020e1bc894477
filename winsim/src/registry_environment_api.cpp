// ExpandEnvironmentStringsW, which registry readers use on REG_EXPAND_SZ text.
#include <windows.h>

#include <cstring>
#include <string>

#include <winsim/api_call.h>

using winsim::ApiCall;

namespace {
// Windows refuses to expand into more than this many units.
constexpr size_t kMaxExpandedUnits = 32 * 1024;

// %NAME% becomes the variable's value; a name that is not set, and a % without a closing
// one, stay as written.
std::wstring expand(std::wstring_view source, const winsim::Process& process) {
  std::wstring out;
  size_t i = 0;
  while (i < source.size()) {
    if (source[i] != L'%') {
      out += source[i++];
      continue;
    }
    size_t close = source.find(L'%', i + 1);
    if (close == std::wstring_view::npos) {
      out.append(source.substr(i));
      break;
    }
    std::wstring_view name = source.substr(i + 1, close - i - 1);
    auto it = name.empty() ? process.environment.end() : process.environment.find(name);
    if (it != process.environment.end()) {
      out += it->second;
      i = close + 1;
    } else {
      // The closing % may open the next variable.
      out.append(source.substr(i, close - i));
      i = close;
    }
  }
  return out;
}
}  // namespace

DWORD WINAPI ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size) {
  ApiCall call("ExpandEnvironmentStringsW", source);
  if (call.blocked()) return call.fail(DWORD{0});
  if (source == nullptr) return call.fail(DWORD{0}, ERROR_INVALID_PARAMETER);
  std::wstring expanded = expand(source, call.process());
  if (expanded.size() + 1 > kMaxExpandedUnits) return call.fail(DWORD{0}, ERROR_INSUFFICIENT_BUFFER);
  const DWORD needed = static_cast<DWORD>(expanded.size() + 1);
  if (destination != nullptr && size >= needed)
    std::memcpy(destination, expanded.c_str(), needed * sizeof(wchar_t));
  return needed;
}
