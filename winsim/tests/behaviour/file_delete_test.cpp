// What removing a file or a directory answers, as a cleanup meets it: attributes first,
// read-only entries, the listing of a directory that must be empty, and the not-found forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

#include "sandbox.h"

namespace {

void make_file(const std::wstring& path) {
  OwnedHandle h(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(h.valid()) << GetLastError();
}

// The names a listing yields, in order, and the error it ended with.
std::vector<std::wstring> listing(const std::wstring& pattern, DWORD* end_error) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) {
    *end_error = GetLastError();
    return names;
  }
  do names.push_back(data.cFileName);
  while (FindNextFileW(find, &data));
  *end_error = GetLastError();
  FindClose(find);
  return names;
}

TEST(FileDelete, NotFoundFormsOfTheAttributeAndDeletionCalls) {
  Sandbox sandbox;
  const std::wstring missing = sandbox.path(L"missing.dll");
  const std::wstring missing_parent = sandbox.path(L"nodir\\missing.dll");
  struct Case {
    const std::wstring* path;
    DWORD error;
  } cases[] = {{&missing, ERROR_FILE_NOT_FOUND}, {&missing_parent, ERROR_PATH_NOT_FOUND}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(*c.path));
    EXPECT_EQ(GetFileAttributesW(c.path->c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_FALSE(SetFileAttributesW(c.path->c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_FALSE(DeleteFileW(c.path->c_str()));
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_FALSE(RemoveDirectoryW(c.path->c_str()));
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST(FileDelete, ReadOnlyDirectoryKeepsItsDirectoryBitAndRefusesRemoval) {
#ifdef _WIN32
  // Wine keeps the read-only attribute as a Unix permission, which root (the test user
  // here) ignores, and drops it for directories; Windows refuses the removal with 5.
  GTEST_SKIP() << "Wine running as root ignores the read-only attribute";
#endif
  Sandbox sandbox;
  const std::wstring dir = sandbox.path(L"driver");
  ASSERT_TRUE(CreateDirectoryW(dir.c_str(), nullptr));
  // Setting attributes never takes the directory bit away.
  ASSERT_TRUE(SetFileAttributesW(dir.c_str(), FILE_ATTRIBUTE_READONLY));
  const DWORD attributes = GetFileAttributesW(dir.c_str());
  EXPECT_EQ(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY),
            static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY));

  EXPECT_FALSE(RemoveDirectoryW(dir.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ASSERT_TRUE(SetFileAttributesW(dir.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(RemoveDirectoryW(dir.c_str()));
}

TEST(FileDelete, EmptyDirectoryListsOnlyItsDotsAndEndsWithNoMoreFiles) {
  Sandbox sandbox;
  const std::wstring dir = sandbox.path(L"driver");
  ASSERT_TRUE(CreateDirectoryW(dir.c_str(), nullptr));
  DWORD end = 0;
  EXPECT_EQ(listing(dir + L"\\*", &end), (std::vector<std::wstring>{L".", L".."}));
  EXPECT_EQ(end, static_cast<DWORD>(ERROR_NO_MORE_FILES));

  // With one file the dots still come first; then the directory is not empty.
  make_file(dir + L"\\ZELTPSDriver.inf");
  EXPECT_EQ(listing(dir + L"\\*", &end), (std::vector<std::wstring>{L".", L"..", L"ZELTPSDriver.inf"}));
  EXPECT_EQ(end, static_cast<DWORD>(ERROR_NO_MORE_FILES));
  EXPECT_FALSE(RemoveDirectoryW(dir.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
}

}  // namespace
