#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>
#include <shellapi.h>

#include "sandbox.h"

namespace {

std::vector<std::wstring> split(const wchar_t* command_line) {
  int count = -1;
  LPWSTR* argv = CommandLineToArgvW(command_line, &count);
  EXPECT_NE(argv, nullptr);
  std::vector<std::wstring> out;
  if (argv == nullptr) return out;
  for (int i = 0; i < count; ++i) out.emplace_back(argv[i]);
  EXPECT_EQ(argv[count], nullptr);
  EXPECT_EQ(LocalFree(argv), nullptr);
  return out;
}

struct SplitCase {
  const wchar_t* command_line;
  std::vector<std::wstring> expected;
};

TEST(CommandLineToArgvW, SplitsAsTheShellDoes) {
  Sandbox sandbox;
  const SplitCase cases[] = {
      {L"prog", {L"prog"}},
      {L"prog a b", {L"prog", L"a", L"b"}},
      {L"prog   a\t\tb   ", {L"prog", L"a", L"b"}},
      // The program name ends at its closing quote; backslashes mean nothing in it.
      {L"\"C:\\Program Files\\x.exe\" a", {L"C:\\Program Files\\x.exe", L"a"}},
      {L"C:\\dir\\\"x.exe a", {L"C:\\dir\\\"x.exe", L"a"}},
      {L"\"prog\"a b", {L"prog", L"a", L"b"}},
      // A leading blank makes the program name empty.
      {L" a b", {L"", L"a", L"b"}},
      {L"prog \"a b\" c", {L"prog", L"a b", L"c"}},
      {L"prog \"\"", {L"prog", L""}},
      {L"prog a\"b c\"d", {L"prog", L"ab cd"}},
      // Backslashes count only before a quote: 2n give n and a delimiter, 2n+1 give n and a quote.
      {L"prog a\\\\b", {L"prog", L"a\\\\b"}},
      {L"prog a\\\"b", {L"prog", L"a\"b"}},
      {L"prog a\\\\\"b c\"", {L"prog", L"a\\b c"}},
      {L"prog a\\\\\\\"b", {L"prog", L"a\\\"b"}},
      {L"prog \"C:\\dir\\\\\" x", {L"prog", L"C:\\dir\\", L"x"}},
      {L"prog \"C:\\dir\\\" x", {L"prog", L"C:\\dir\" x"}},
      {L"prog trailing\\", {L"prog", L"trailing\\"}},
      // Two quotes inside a quoted part give one and leave quoted mode; three give one and stay.
      {L"prog \"a\"\"b c\"", {L"prog", L"a\"b", L"c"}},
      {L"prog \"a\"\"\"b c\"", {L"prog", L"a\"b c"}},
      {L"prog \"unterminated arg", {L"prog", L"unterminated arg"}},
      {L"prog --virtual-printer-only \"C:\\Program Files\\ZELT\"",
       {L"prog", L"--virtual-printer-only", L"C:\\Program Files\\ZELT"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(split(c.command_line), c.expected) << "command line: " << testing::PrintToString(std::wstring(c.command_line));
  }
}

TEST(CommandLineToArgvW, EmptyLineGivesTheProgramPath) {
  Sandbox sandbox;
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(split(L""), std::vector<std::wstring>{std::wstring(path, length)});
}

TEST(CommandLineToArgvW, RequiresACountPointer) {
  Sandbox sandbox;
  SetLastError(0);
  EXPECT_EQ(CommandLineToArgvW(L"prog a", nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
