#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <windows.h>
#include <objbase.h>

#include "sandbox.h"

namespace {

TEST(GetSystemDirectoryW, AnswersTheSystemDirectoryWithTheSizeProtocol) {
  Sandbox sandbox;
  UINT needed = GetSystemDirectoryW(nullptr, 0);
  ASSERT_GT(needed, 1u);
  std::wstring small(needed - 1, L'\0');
  EXPECT_EQ(GetSystemDirectoryW(small.data(), needed - 1), needed);
  std::wstring buffer(needed, L'\0');
  ASSERT_EQ(GetSystemDirectoryW(buffer.data(), needed), needed - 1);
  buffer.resize(needed - 1);
  // Wine spells it in lower case.
  for (wchar_t& c : buffer)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  EXPECT_EQ(buffer, L"c:\\windows\\system32");
}

TEST(StringFromGUID2, WritesTheRegistryFormWithBraces) {
  Sandbox sandbox;
  const GUID g = {0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
  wchar_t text[39];
  EXPECT_EQ(StringFromGUID2(g, text, 38), 0);
  ASSERT_EQ(StringFromGUID2(g, text, 39), 39);
  EXPECT_EQ(std::wstring(text), L"{01234567-89AB-CDEF-0123-456789ABCDEF}");
}

TEST(CoCreateGuid, GivesDistinctGuids) {
  Sandbox sandbox;
  GUID a{}, b{};
  ASSERT_EQ(CoCreateGuid(&a), S_OK);
  ASSERT_EQ(CoCreateGuid(&b), S_OK);
  EXPECT_NE(std::memcmp(&a, &b, sizeof a), 0);
  EXPECT_EQ(a.Data3 >> 12, 4);  // a random GUID
}

}  // namespace
