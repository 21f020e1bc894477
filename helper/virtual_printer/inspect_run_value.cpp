#include "virtual_printer/inspect_run_value.h"

#include <windows.h>
#include <shellapi.h>

#include <optional>
#include <string>
#include <vector>

#include "local_memory.h"
#include "virtual_printer/contract.h"
#include "virtual_printer/inspect_registry_text.h"
#include "virtual_printer/inspect_scopes.h"
#include "virtual_printer/path_equality.h"

namespace virtual_printer {

Inspection InspectRunValue(std::wstring_view target_directory, const FailureReporter& report) {
  ScopedRegistryKey key;
  const LSTATUS opened =
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKeyPath, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, key.receive());
  if (opened == ERROR_FILE_NOT_FOUND || opened == ERROR_PATH_NOT_FOUND) return Inspection::kAbsent;
  if (opened != ERROR_SUCCESS) {
    report(kRunKeyContractStep, static_cast<DWORD>(opened));
    return Inspection::kFailed;
  }

  DWORD size_type = 0;
  DWORD size = 0;
  const LSTATUS sized = RegQueryValueExW(key.get(), kRunValueName, nullptr, &size_type, nullptr, &size);
  if (sized == ERROR_FILE_NOT_FOUND) return Inspection::kAbsent;
  if (sized != ERROR_SUCCESS) {
    report(kRunValueContractSizeStep, static_cast<DWORD>(sized));
    return Inspection::kFailed;
  }
  if (size == 0 || size > kMaxRegistryTextBytes) {
    report(kRunValueContractSizeStep, ERROR_INVALID_DATA);
    return Inspection::kFailed;
  }
  std::vector<BYTE> data(size, 0);
  DWORD data_type = 0;
  DWORD data_size = size;
  const LSTATUS read = RegQueryValueExW(key.get(), kRunValueName, nullptr, &data_type, data.data(), &data_size);
  if (read != ERROR_SUCCESS || data_size != size) {
    report(kRunValueContractStep, read != ERROR_SUCCESS ? static_cast<DWORD>(read) : ERROR_INVALID_DATA);
    return Inspection::kFailed;
  }
  const std::optional<std::wstring> command = DecodeRegistryText(size_type, data_type, data);
  // An empty command line would be split into the helper's own program path.
  if (!command || command->empty()) return Inspection::kMismatch;

  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(command->c_str(), &count);
  if (arguments == nullptr) {
    report(kRunCommandLineContractStep, GetLastError());
    return Inspection::kFailed;
  }
  const ScopedLocalMemory owned(arguments);
  const bool conforming = count == 1 && PathsEqual(arguments[0], JoinPath(target_directory, kTrayProgram));
  return conforming ? Inspection::kConforming : Inspection::kMismatch;
}

}  // namespace virtual_printer
