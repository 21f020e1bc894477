#include "virtual_printer/registry_text.h"

#include <cstring>

namespace virtual_printer {

std::optional<std::wstring> DecodeRegistryText(DWORD size_query_type, DWORD data_query_type,
                                               const std::vector<BYTE>& data) {
  if (size_query_type != data_query_type) return std::nullopt;
  if (data_query_type != REG_SZ && data_query_type != REG_EXPAND_SZ) return std::nullopt;
  if (data.empty() || data.size() > kMaxRegistryTextBytes || data.size() % sizeof(wchar_t) != 0) return std::nullopt;
  const size_t units = data.size() / sizeof(wchar_t);
  std::wstring text;
  text.reserve(units - 1);
  for (size_t i = 0; i < units; ++i) {
    wchar_t unit = 0;
    std::memcpy(&unit, data.data() + i * sizeof(wchar_t), sizeof(wchar_t));
    const bool last = i + 1 == units;
    if ((unit == 0) != last) return std::nullopt;
    if (!last) text.push_back(unit);
  }
  return text;
}

}  // namespace virtual_printer
