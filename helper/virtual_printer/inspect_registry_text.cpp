#include "virtual_printer/inspect_registry_text.h"

#include <cstring>

namespace virtual_printer {

std::vector<BYTE> RegistryDataAsUtf16(const std::vector<BYTE>& api_data) {
  if constexpr (sizeof(wchar_t) == sizeof(char16_t)) {
    return api_data;
  } else {
    std::vector<BYTE> utf16;
    const size_t units = api_data.size() / sizeof(wchar_t);
    utf16.reserve(units * 2 + 1);
    for (size_t i = 0; i < units; ++i) {
      wchar_t unit = 0;
      std::memcpy(&unit, api_data.data() + i * sizeof(wchar_t), sizeof(wchar_t));
      utf16.push_back(static_cast<BYTE>(unit & 0xFF));
      utf16.push_back(static_cast<BYTE>((unit >> 8) & 0xFF));
    }
    if (api_data.size() % sizeof(wchar_t) != 0) utf16.push_back(0);
    return utf16;
  }
}

std::optional<std::wstring> ReadRegistryTextValue(HKEY key, const wchar_t* value_name) {
  DWORD size_type = 0;
  DWORD size = 0;
  if (RegQueryValueExW(key, value_name, nullptr, &size_type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
  if (size == 0 || size > kMaxRegistryTextApiBytes) return std::nullopt;
  std::vector<BYTE> data(size, 0);
  DWORD data_type = 0;
  DWORD data_size = size;
  if (RegQueryValueExW(key, value_name, nullptr, &data_type, data.data(), &data_size) != ERROR_SUCCESS)
    return std::nullopt;
  if (data_size != size) return std::nullopt;
  return DecodeRegistryText(size_type, data_type, RegistryDataAsUtf16(data));
}

}  // namespace virtual_printer
