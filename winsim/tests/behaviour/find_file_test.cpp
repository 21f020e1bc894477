#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include <windows.h>

#include "sandbox.h"

namespace {

void make_file(const std::wstring& path, const char* bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file, bytes, static_cast<DWORD>(strlen(bytes)), &written, nullptr));
  CloseHandle(file);
}

// Every entry a search yields, by name; the listing must end with ERROR_NO_MORE_FILES.
std::map<std::wstring, WIN32_FIND_DATAW> list(const std::wstring& pattern) {
  std::map<std::wstring, WIN32_FIND_DATAW> entries;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) {
    ADD_FAILURE() << "FindFirstFileW failed with " << GetLastError();
    return entries;
  }
  do {
    EXPECT_TRUE(entries.emplace(data.cFileName, data).second) << "listed twice";
  } while (FindNextFileW(find, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(FindClose(find));
  return entries;
}

TEST(FindFile, ListsEveryEntryWithDotsSizesAndOnDiskSpelling) {
  Sandbox sandbox;
  make_file(sandbox.path(L"Beta.TXT"), "12345");
  make_file(sandbox.path(L"alpha.dat"), "");
  ASSERT_TRUE(CreateDirectoryW(sandbox.path(L"Sub").c_str(), nullptr));

  auto entries = list(sandbox.path(L"*"));
  ASSERT_EQ(entries.size(), 5u);
  ASSERT_TRUE(entries.count(L".") && entries.count(L".."));
  EXPECT_TRUE(entries[L"."].dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_TRUE(entries[L".."].dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  ASSERT_TRUE(entries.count(L"Beta.TXT"));
  EXPECT_EQ(entries[L"Beta.TXT"].nFileSizeLow, 5u);
  EXPECT_EQ(entries[L"Beta.TXT"].nFileSizeHigh, 0u);
  EXPECT_FALSE(entries[L"Beta.TXT"].dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  ASSERT_TRUE(entries.count(L"alpha.dat"));
  EXPECT_EQ(entries[L"alpha.dat"].nFileSizeLow, 0u);
  ASSERT_TRUE(entries.count(L"Sub"));
  EXPECT_TRUE(entries[L"Sub"].dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);

  // "*.*" is every name too; an empty directory still has its dot entries.
  EXPECT_EQ(list(sandbox.path(L"*.*")).size(), 5u);
  auto empty = list(sandbox.path(L"Sub\\*"));
  EXPECT_EQ(empty.size(), 2u);
  EXPECT_TRUE(empty.count(L".") && empty.count(L".."));
}

TEST(FindFile, PatternsMatchWithoutRegardToCase) {
  Sandbox sandbox;
  make_file(sandbox.path(L"Beta.TXT"), "x");
  make_file(sandbox.path(L"beta.log"), "x");
  make_file(sandbox.path(L"gamma.txt"), "x");

  auto txt = list(sandbox.path(L"*.txt"));
  EXPECT_EQ(txt.size(), 2u);
  EXPECT_TRUE(txt.count(L"Beta.TXT") && txt.count(L"gamma.txt"));
  auto one = list(sandbox.path(L"BETA.?OG"));
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one.begin()->first, L"beta.log");  // as spelled on disk
}

TEST(FindFile, NotFoundForms) {
  Sandbox sandbox;
  ASSERT_TRUE(CreateDirectoryW(sandbox.path(L"Empty").c_str(), nullptr));
  make_file(sandbox.path(L"file.txt"), "x");
  struct Case {
    std::wstring pattern;
    DWORD error;
  };
  const Case cases[] = {
      {sandbox.path(L"Empty\\*.txt"), ERROR_FILE_NOT_FOUND},
      {sandbox.path(L"missing.txt"), ERROR_FILE_NOT_FOUND},
      {sandbox.path(L"Missing\\*"), ERROR_PATH_NOT_FOUND},
      {sandbox.path(L"Missing\\Deeper\\*"), ERROR_PATH_NOT_FOUND},
      {sandbox.path(L"Empty\\"), ERROR_FILE_NOT_FOUND},
      {sandbox.path(L"file.txt\\*"), ERROR_INVALID_NAME},
  };
  for (const auto& c : cases) {
    WIN32_FIND_DATAW data;
    SetLastError(0);
    EXPECT_EQ(FindFirstFileW(c.pattern.c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST(FindFile, DirectoryNamedWithoutWildcardIsItsOwnEntry) {
  Sandbox sandbox;
  ASSERT_TRUE(CreateDirectoryW(sandbox.path(L"Package").c_str(), nullptr));
  auto entries = list(sandbox.path(L"package"));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries.begin()->first, L"Package");
  EXPECT_TRUE(entries.begin()->second.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

TEST(FindFile, ClosedOrForeignHandles) {
  Sandbox sandbox;
  make_file(sandbox.path(L"a.txt"), "x");
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(sandbox.path(L"*").c_str(), &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(FindClose(find));
  EXPECT_FALSE(FindNextFileW(find, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
