#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "virtual_printer/registry_text.h"

namespace {

using virtual_printer::DecodeRegistryText;

// The bytes RegQueryValueExW hands back for text of `units`: one wchar_t per UTF-16 unit.
std::vector<BYTE> Utf16(const std::vector<unsigned>& units) {
  std::vector<BYTE> bytes(units.size() * sizeof(wchar_t));
  for (size_t i = 0; i < units.size(); ++i) {
    const wchar_t unit = static_cast<wchar_t>(units[i]);
    std::memcpy(bytes.data() + i * sizeof(wchar_t), &unit, sizeof(wchar_t));
  }
  return bytes;
}

struct TextCase {
  const char* name;
  DWORD size_type;
  DWORD data_type;
  std::vector<BYTE> data;
  std::optional<std::wstring> text;
};

TEST(DecodeRegistryText, Table) {
  // 32768 units with the terminator: 65536 bytes on Windows.
  std::vector<unsigned> longest_units(32768, 'a');
  longest_units.back() = 0;
  const std::vector<BYTE> longest = Utf16(longest_units);
  longest_units.back() = 'a';
  longest_units.push_back(0);
  const std::vector<BYTE> too_long = Utf16(longest_units);
  std::vector<BYTE> not_whole_units = Utf16({'a', 0});
  not_whole_units.push_back(0);
  const TextCase cases[] = {
      {"text", REG_SZ, REG_SZ, Utf16({'C', ':', '\\', 'Z', 0}), L"C:\\Z"},
      {"expandable text", REG_EXPAND_SZ, REG_EXPAND_SZ, Utf16({'%', 'X', '%', 0}), L"%X%"},
      {"empty text", REG_SZ, REG_SZ, Utf16({0}), L""},
      {"non-ASCII unit", REG_SZ, REG_SZ, Utf16({0x00C4, 0xD83D, 0xDE00, 0}), std::wstring{0x00C4, 0xD83D, 0xDE00}},
      {"at the limit", REG_SZ, REG_SZ, longest, std::wstring(32767, L'a')},
      {"over the limit", REG_SZ, REG_SZ, too_long, std::nullopt},
      {"no terminator", REG_SZ, REG_SZ, Utf16({'a', 'b'}), std::nullopt},
      {"embedded zero", REG_SZ, REG_SZ, Utf16({'a', 0, 'b', 0}), std::nullopt},
      {"two terminators", REG_SZ, REG_SZ, Utf16({'a', 0, 0}), std::nullopt},
      {"not whole units", REG_SZ, REG_SZ, not_whole_units, std::nullopt},
      {"no data", REG_SZ, REG_SZ, {}, std::nullopt},
      {"multi-string", REG_MULTI_SZ, REG_MULTI_SZ, Utf16({'a', 0, 0}), std::nullopt},
      {"number", REG_DWORD, REG_DWORD, {1, 0, 0, 0}, std::nullopt},
      {"type changed between the calls", REG_SZ, REG_EXPAND_SZ, Utf16({'a', 0}), std::nullopt},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeRegistryText(c.size_type, c.data_type, c.data), c.text);
  }
}

}  // namespace
