#include <gtest/gtest.h>

#include <string>

#include <windows.h>

#include "sandbox.h"

namespace {

OwnedHandle open(const std::wstring& path, DWORD access, DWORD share) {
  return OwnedHandle(CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr));
}

void make_file(const std::wstring& path) {
  OwnedHandle h(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
  ASSERT_TRUE(h.valid()) << GetLastError();
}

constexpr DWORD kRead = FILE_SHARE_READ;
constexpr DWORD kReadWrite = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD kAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

struct ShareCase {
  const char* what;
  DWORD first_access, first_share, second_access, second_share;
  bool second_opens;
};

TEST(CreateFileW, SharingIsCheckedBothWays) {
  const ShareCase cases[] = {
      {"readers sharing reading", GENERIC_READ, kRead, GENERIC_READ, kRead, true},
      {"writer where only reading is shared", GENERIC_READ, kRead, GENERIC_WRITE, kReadWrite, false},
      {"reader not sharing the existing writer", GENERIC_WRITE, kReadWrite, GENERIC_READ, kRead, false},
      {"reader sharing the existing writer", GENERIC_WRITE, kReadWrite, GENERIC_READ, kReadWrite, true},
      {"two appenders sharing read and write", FILE_APPEND_DATA | FILE_READ_ATTRIBUTES, kReadWrite,
       FILE_APPEND_DATA | FILE_READ_ATTRIBUTES, kReadWrite, true},
      {"delete where delete is not shared", GENERIC_READ, kReadWrite, DELETE, kAll, false},
      {"delete where delete is shared", GENERIC_READ, kAll, DELETE, kAll, true},
      {"exclusive open after a reader", GENERIC_READ, kAll, GENERIC_READ, 0, false},
      // Opens without data or delete access take no part in sharing, either way round.
      {"attributes next to an exclusive reader", GENERIC_READ, 0, FILE_READ_ATTRIBUTES, 0, true},
      {"exclusive reader next to an attribute open", FILE_READ_ATTRIBUTES | READ_CONTROL, 0, GENERIC_READ, 0, true},
  };
  for (const auto& c : cases) {
    Sandbox sandbox;
    std::wstring path = sandbox.path(L"shared.txt");
    make_file(path);
    OwnedHandle first = open(path, c.first_access, c.first_share);
    ASSERT_TRUE(first.valid()) << c.what << ": " << GetLastError();
    SetLastError(0);
    OwnedHandle second = open(path, c.second_access, c.second_share);
    EXPECT_EQ(second.valid(), c.second_opens) << c.what;
    if (!c.second_opens) EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << c.what;
  }
}

TEST(CreateFileW, ClosingTheLastHandleReleasesTheFile) {
  Sandbox sandbox;
  std::wstring path = sandbox.path(L"locked.txt");
  make_file(path);
  OwnedHandle first = open(path, GENERIC_READ, 0);
  ASSERT_TRUE(first.valid());
  EXPECT_FALSE(open(path, GENERIC_READ, kAll).valid());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  first.reset();
  EXPECT_TRUE(open(path, GENERIC_READ | GENERIC_WRITE, 0).valid());
}

TEST(DeleteFileW, RespectsOpenHandlesWithoutDeleteSharing) {
  Sandbox sandbox;
  std::wstring path = sandbox.path(L"busy.txt");
  make_file(path);
  {
    OwnedHandle h = open(path, GENERIC_READ, kReadWrite);
    EXPECT_FALSE(DeleteFileW(path.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  }
  {
    OwnedHandle h = open(path, GENERIC_READ, kAll);
    EXPECT_TRUE(DeleteFileW(path.c_str())) << GetLastError();
  }
  EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
