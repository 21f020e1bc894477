#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

#include "sandbox.h"

namespace {

std::wstring current_directory() {
  DWORD needed = GetCurrentDirectoryW(0, nullptr);
  std::vector<wchar_t> buffer(needed);
  DWORD length = GetCurrentDirectoryW(needed, buffer.data());
  EXPECT_EQ(length + 1, needed);
  return std::wstring(buffer.data(), length);
}

TEST(CurrentDirectory, SizeProtocol) {
  Sandbox sandbox;
  ASSERT_TRUE(SetCurrentDirectoryW(sandbox.dir().c_str()));
  const DWORD length = static_cast<DWORD>(sandbox.dir().size());
  EXPECT_EQ(GetCurrentDirectoryW(0, nullptr), length + 1);
  std::vector<wchar_t> buffer(length + 1, L'#');
  // One unit short: the size needed, terminator included.
  EXPECT_EQ(GetCurrentDirectoryW(length, buffer.data()), length + 1);
  EXPECT_EQ(GetCurrentDirectoryW(length + 1, buffer.data()), length);
  EXPECT_EQ(std::wstring(buffer.data()), sandbox.dir());
}

TEST(CurrentDirectory, SetTakesExistingDirectoriesOnly) {
  Sandbox sandbox;
  ASSERT_TRUE(CreateDirectoryW(sandbox.path(L"Sub").c_str(), nullptr));
  HANDLE file = CreateFileW(sandbox.path(L"file.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);

  ASSERT_TRUE(SetCurrentDirectoryW(sandbox.dir().c_str()));
  struct Case {
    std::wstring path;
    DWORD error;
  };
  const Case refused[] = {
      {sandbox.path(L"Missing"), ERROR_FILE_NOT_FOUND},
      {sandbox.path(L"Missing\\Deeper"), ERROR_PATH_NOT_FOUND},
      {sandbox.path(L"file.txt"), ERROR_DIRECTORY},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(testing::PrintToString(c.path));
    SetLastError(0);
    EXPECT_FALSE(SetCurrentDirectoryW(c.path.c_str()));
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(current_directory(), sandbox.dir());
  }

  // Relative names resolve against the current directory; the spelling given is kept and a
  // trailing separator dropped.
  ASSERT_TRUE(SetCurrentDirectoryW(L"sub\\"));
  EXPECT_EQ(current_directory(), sandbox.path(L"sub"));
  ASSERT_TRUE(SetCurrentDirectoryW(L".."));
  EXPECT_EQ(current_directory(), sandbox.dir());
  // A relative file name now finds the file.
  HANDLE again = CreateFileW(L"file.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(again, INVALID_HANDLE_VALUE);
  if (again != INVALID_HANDLE_VALUE) CloseHandle(again);
}

}  // namespace
