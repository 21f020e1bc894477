#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "sandbox.h"

namespace {

void Write(const std::wstring& path, const std::string& content) {
  OwnedHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(file.valid());
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr));
}

std::string Read(const std::wstring& path) {
  OwnedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file.valid()) return "<missing>";
  char buffer[256];
  DWORD read = 0;
  if (!ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr)) return "<unreadable>";
  return std::string(buffer, read);
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

TEST(MoveFileExW, RenamesAndReplacesOnlyWhenAsked) {
  Sandbox sandbox;
  const std::wstring a = sandbox.path(L"a.txt"), b = sandbox.path(L"b.txt");
  Write(a, "A");
  ASSERT_TRUE(MoveFileExW(a.c_str(), b.c_str(), 0));
  EXPECT_FALSE(Exists(a));
  EXPECT_EQ(Read(b), "A");

  Write(a, "new");
  SetLastError(0);
  EXPECT_FALSE(MoveFileExW(a.c_str(), b.c_str(), MOVEFILE_WRITE_THROUGH));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(Read(b), "A");
  ASSERT_TRUE(MoveFileExW(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  EXPECT_FALSE(Exists(a));
  EXPECT_EQ(Read(b), "new");
}

TEST(MoveFileExW, ADirectoryIsNeverReplaced) {
  Sandbox sandbox;
  const std::wstring a = sandbox.path(L"a.txt"), d = sandbox.path(L"dir");
  Write(a, "A");
  ASSERT_TRUE(CreateDirectoryW(d.c_str(), nullptr));
  SetLastError(0);
  EXPECT_FALSE(MoveFileExW(a.c_str(), d.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(Read(a), "A");
}

TEST(MoveFileExW, ADirectoryMovesWithWhatItHolds) {
  Sandbox sandbox;
  const std::wstring d = sandbox.path(L"dir"), e = sandbox.path(L"moved");
  ASSERT_TRUE(CreateDirectoryW(d.c_str(), nullptr));
  Write(d + L"\\inner.txt", "I");
  ASSERT_TRUE(MoveFileExW(d.c_str(), e.c_str(), 0));
  EXPECT_EQ(Read(e + L"\\inner.txt"), "I");
  EXPECT_FALSE(Exists(d));
}

TEST(MoveFileExW, MissingNamesAnswerNotFound) {
  Sandbox sandbox;
  const std::wstring a = sandbox.path(L"a.txt");
  SetLastError(0);
  EXPECT_FALSE(MoveFileExW(sandbox.path(L"none.txt").c_str(), a.c_str(), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(MoveFileExW(sandbox.path(L"none\\x.txt").c_str(), a.c_str(), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  Write(a, "A");
  EXPECT_FALSE(MoveFileExW(a.c_str(), sandbox.path(L"none\\x.txt").c_str(), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST(MoveFileExW, AnOpenSourceMustShareDelete) {
  Sandbox sandbox;
  const std::wstring a = sandbox.path(L"a.txt"), b = sandbox.path(L"b.txt");
  Write(a, "A");
  {
    OwnedHandle held(CreateFileW(a.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    SetLastError(0);
    EXPECT_FALSE(MoveFileExW(a.c_str(), b.c_str(), 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  }
  {
    OwnedHandle shared(CreateFileW(a.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
    EXPECT_TRUE(MoveFileExW(a.c_str(), b.c_str(), 0));
  }
  EXPECT_EQ(Read(b), "A");
}

}  // namespace
