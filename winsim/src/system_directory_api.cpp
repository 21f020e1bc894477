// GetSystemDirectoryW: the system directory under the machine's Windows directory.
#include <windows.h>

#include <cstring>
#include <string>

#include <winsim/api_call.h>

using winsim::ApiCall;

UINT WINAPI GetSystemDirectoryW(LPWSTR buffer, UINT size) {
  ApiCall call("GetSystemDirectoryW");
  if (call.blocked()) return call.fail(UINT{0});
  auto& env = call.machine().environment();
  auto root = env.find(std::wstring_view(L"SystemRoot"));
  std::wstring path = (root != env.end() ? root->second : std::wstring(L"C:\\Windows")) + L"\\system32";
  // The length without the terminator when it fits, else the size needed with it.
  if (buffer == nullptr || size <= path.size()) return static_cast<UINT>(path.size() + 1);
  std::memcpy(buffer, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
  return static_cast<UINT>(path.size());
}
