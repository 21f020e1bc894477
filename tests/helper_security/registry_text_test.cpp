#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "virtual_printer/registry_text.h"

namespace {

using virtual_printer::DecodeRegistryText;

// UTF-16LE bytes of `units`, as the registry stores text.
std::vector<BYTE> Utf16(std::initializer_list<unsigned> units) {
  std::vector<BYTE> bytes;
  for (unsigned u : units) {
    bytes.push_back(static_cast<BYTE>(u & 0xFF));
    bytes.push_back(static_cast<BYTE>(u >> 8));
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
  std::vector<BYTE> longest(65536, 'a');
  longest[65534] = 0;
  longest[65535] = 0;
  std::vector<BYTE> too_long(65538, 'a');
  too_long[65536] = 0;
  too_long[65537] = 0;
  const TextCase cases[] = {
      {"text", REG_SZ, REG_SZ, Utf16({'C', ':', '\\', 'Z', 0}), L"C:\\Z"},
      {"expandable text", REG_EXPAND_SZ, REG_EXPAND_SZ, Utf16({'%', 'X', '%', 0}), L"%X%"},
      {"empty text", REG_SZ, REG_SZ, Utf16({0}), L""},
      {"non-ASCII unit", REG_SZ, REG_SZ, Utf16({0x00C4, 0xD83D, 0xDE00, 0}), std::wstring{0x00C4, 0xD83D, 0xDE00}},
      {"at the limit", REG_SZ, REG_SZ, longest, std::wstring(32767, static_cast<wchar_t>(0x6161))},
      {"over the limit", REG_SZ, REG_SZ, too_long, std::nullopt},
      {"no terminator", REG_SZ, REG_SZ, Utf16({'a', 'b'}), std::nullopt},
      {"embedded zero", REG_SZ, REG_SZ, Utf16({'a', 0, 'b', 0}), std::nullopt},
      {"two terminators", REG_SZ, REG_SZ, Utf16({'a', 0, 0}), std::nullopt},
      {"odd length", REG_SZ, REG_SZ, {'a', 0, 0}, std::nullopt},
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
