#include <gtest/gtest.h>

#include <string>

#include "sandbox.h"

namespace {

TEST(WideCharToMultiByte, Utf8WithSizeQueryAndTerminator) {
  Sandbox sandbox;
  const wchar_t text[] = {L'a', 0x00E9, 0x20AC, 0xD83D, 0xDE00, 0};  // a é € U+1F600
  int needed = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  EXPECT_EQ(needed, 1 + 2 + 3 + 4 + 1);
  std::string out(static_cast<size_t>(needed), '\0');
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), needed, nullptr, nullptr), needed);
  EXPECT_EQ(out, std::string("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 10) + std::string(1, '\0'));

  // Without the terminator when the length is given.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, 2, nullptr, 0, nullptr, nullptr), 3);
}

TEST(WideCharToMultiByte, Utf8Errors) {
  Sandbox sandbox;
  char small[2];
  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"abc", 3, small, 2, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"abc", 0, nullptr, 0, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  const wchar_t lone[] = {L'x', 0xD800, L'y'};
  // A lone surrogate becomes U+FFFD, or fails when asked to.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, lone, 3, nullptr, 0, nullptr, nullptr), 5);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, 3, nullptr, 0, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

TEST(MultiByteToWideChar, Utf8RoundTripAndInvalidBytes) {
  Sandbox sandbox;
  const char bytes[] = "a\xC3\xA9\xF0\x9F\x98\x80";
  wchar_t out[8] = {};
  int n = MultiByteToWideChar(CP_UTF8, 0, bytes, -1, out, 8);
  ASSERT_EQ(n, 5);
  EXPECT_EQ(out[1], static_cast<wchar_t>(0x00E9));
  EXPECT_EQ(out[2], static_cast<wchar_t>(0xD83D));
  EXPECT_EQ(out[3], static_cast<wchar_t>(0xDE00));

  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "a\xFF" "b", 3, out, 8), 3);
  EXPECT_EQ(out[1], static_cast<wchar_t>(0xFFFD));
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xFF" "b", 3, out, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

}  // namespace
