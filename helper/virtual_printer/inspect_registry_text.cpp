#include "virtual_printer/inspect_registry_text.h"

namespace virtual_printer {

std::optional<std::wstring> ReadRegistryTextValue(HKEY key, const wchar_t* value_name) {
  DWORD size_type = 0;
  DWORD size = 0;
  if (RegQueryValueExW(key, value_name, nullptr, &size_type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
  if (size == 0 || size > kMaxRegistryTextBytes) return std::nullopt;
  std::vector<BYTE> data(size, 0);
  DWORD data_type = 0;
  DWORD data_size = size;
  if (RegQueryValueExW(key, value_name, nullptr, &data_type, data.data(), &data_size) != ERROR_SUCCESS)
    return std::nullopt;
  if (data_size != size) return std::nullopt;
  return DecodeRegistryText(size_type, data_type, data);
}

}  // namespace virtual_printer
