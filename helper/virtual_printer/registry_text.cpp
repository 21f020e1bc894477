#include "virtual_printer/registry_text.h"

namespace virtual_printer {

std::optional<std::wstring> DecodeRegistryText(DWORD size_query_type, DWORD data_query_type,
                                               const std::vector<BYTE>& data) {
  if (size_query_type != data_query_type) return std::nullopt;
  if (data_query_type != REG_SZ && data_query_type != REG_EXPAND_SZ) return std::nullopt;
  if (data.empty() || data.size() > kMaxRegistryTextBytes || data.size() % 2 != 0) return std::nullopt;
  // The bytes are UTF-16LE units whatever the width of wchar_t.
  const size_t units = data.size() / 2;
  std::wstring text;
  text.reserve(units - 1);
  for (size_t i = 0; i < units; ++i) {
    const wchar_t unit = static_cast<wchar_t>(data[2 * i] | (data[2 * i + 1] << 8));
    const bool last = i + 1 == units;
    if ((unit == 0) != last) return std::nullopt;
    if (!last) text.push_back(unit);
  }
  return text;
}

}  // namespace virtual_printer
