#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <windows.h>

#include "sandbox.h"

namespace {

OwnedHandle open(const std::wstring& path, DWORD access, DWORD disposition = OPEN_EXISTING) {
  return OwnedHandle(CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, disposition, 0, nullptr));
}

void make_file(const std::wstring& path, const std::string& text) {
  OwnedHandle h = open(path, GENERIC_WRITE, CREATE_NEW);
  ASSERT_TRUE(h.valid()) << GetLastError();
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(h.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
}

BY_HANDLE_FILE_INFORMATION info_of(const std::wstring& path) {
  BY_HANDLE_FILE_INFORMATION info{};
  OwnedHandle h = open(path, FILE_READ_ATTRIBUTES);
  EXPECT_TRUE(h.valid()) << GetLastError();
  EXPECT_TRUE(GetFileInformationByHandle(h.get(), &info));
  return info;
}

TEST(CreateHardLinkW, OneFileUnderTwoNames) {
  Sandbox sandbox;
  const std::wstring first = sandbox.path(L"first.txt");
  const std::wstring second = sandbox.path(L"second.txt");
  make_file(first, "shared");
  ASSERT_TRUE(CreateHardLinkW(second.c_str(), first.c_str(), nullptr)) << GetLastError();

  BY_HANDLE_FILE_INFORMATION a = info_of(first), b = info_of(second);
  EXPECT_EQ(a.nNumberOfLinks, 2u);
  EXPECT_EQ(b.nNumberOfLinks, 2u);
  EXPECT_EQ(a.nFileIndexHigh, b.nFileIndexHigh);
  EXPECT_EQ(a.nFileIndexLow, b.nFileIndexLow);
  EXPECT_EQ(a.dwVolumeSerialNumber, b.dwVolumeSerialNumber);

  OwnedHandle h1 = open(first, GENERIC_READ), h2 = open(second, GENERIC_READ);
  FILE_ID_INFO id1{}, id2{};
  ASSERT_TRUE(GetFileInformationByHandleEx(h1.get(), FileIdInfo, &id1, sizeof(id1)));
  ASSERT_TRUE(GetFileInformationByHandleEx(h2.get(), FileIdInfo, &id2, sizeof(id2)));
  EXPECT_EQ(std::memcmp(&id1.FileId, &id2.FileId, sizeof(id1.FileId)), 0);
  EXPECT_EQ(id1.VolumeSerialNumber, id2.VolumeSerialNumber);
  FILE_STANDARD_INFO standard{};
  ASSERT_TRUE(GetFileInformationByHandleEx(h2.get(), FileStandardInfo, &standard, sizeof(standard)));
  EXPECT_EQ(standard.NumberOfLinks, 2u);

  // A write through one name shows through the other.
  {
    OwnedHandle w = open(second, GENERIC_WRITE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(w.get(), "SH", 2, &written, nullptr));
  }
  char buffer[16];
  DWORD read = 0;
  ASSERT_TRUE(ReadFile(h1.get(), buffer, sizeof(buffer), &read, nullptr));
  EXPECT_EQ(std::string(buffer, read), "SHared");

  h1.reset();
  h2.reset();
  ASSERT_TRUE(DeleteFileW(first.c_str()));
  EXPECT_EQ(info_of(second).nNumberOfLinks, 1u);
}

TEST(CreateHardLinkW, Errors) {
  Sandbox sandbox;
  const std::wstring file = sandbox.path(L"file.txt");
  make_file(file, "x");
  ASSERT_TRUE(CreateDirectoryW(sandbox.path(L"dir").c_str(), nullptr));
  struct Case {
    std::wstring link, existing;
    DWORD error;
  };
  const Case cases[] = {
      {sandbox.path(L"dir"), file, ERROR_ALREADY_EXISTS},
      {sandbox.path(L"new.txt"), sandbox.path(L"missing.txt"), ERROR_FILE_NOT_FOUND},
      {sandbox.path(L"new.txt"), sandbox.path(L"nodir\\missing.txt"), ERROR_PATH_NOT_FOUND},
      {sandbox.path(L"nodir\\new.txt"), file, ERROR_PATH_NOT_FOUND},
      {sandbox.path(L"new.txt"), sandbox.path(L"dir"), ERROR_ACCESS_DENIED},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(CreateHardLinkW(c.link.c_str(), c.existing.c_str(), nullptr));
    EXPECT_EQ(GetLastError(), c.error) << testing::PrintToString(c.link) << " -> " << testing::PrintToString(c.existing);
  }
  EXPECT_EQ(info_of(file).nNumberOfLinks, 1u);
}

TEST(DeleteRules, FilesAndDirectories) {
  Sandbox sandbox;
  const std::wstring dir = sandbox.path(L"dir");
  const std::wstring inner = sandbox.path(L"dir\\inner.txt");
  const std::wstring ro = sandbox.path(L"ro.txt");
  ASSERT_TRUE(CreateDirectoryW(dir.c_str(), nullptr));
  make_file(inner, "x");
  make_file(ro, "x");
  ASSERT_TRUE(SetFileAttributesW(ro.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributesW(ro.c_str()) & FILE_ATTRIBUTE_READONLY, static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));

  EXPECT_FALSE(DeleteFileW(ro.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(DeleteFileW(dir.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(RemoveDirectoryW(dir.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
  EXPECT_FALSE(RemoveDirectoryW(inner.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
  EXPECT_FALSE(DeleteFileW(sandbox.path(L"missing.txt").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(DeleteFileW(sandbox.path(L"nodir\\missing.txt").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  ASSERT_TRUE(SetFileAttributesW(ro.c_str(), FILE_ATTRIBUTE_NORMAL));
#ifndef _WIN32
  // Windows reports a file with no attribute left as NORMAL; Wine always adds ARCHIVE.
  EXPECT_EQ(GetFileAttributesW(ro.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
#endif
  EXPECT_TRUE(DeleteFileW(ro.c_str()));
  EXPECT_TRUE(DeleteFileW(inner.c_str()));
  EXPECT_TRUE(RemoveDirectoryW(dir.c_str()));
  EXPECT_EQ(GetFileAttributesW(dir.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetFileAttributesW(sandbox.path(L"dir\\inner.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST(DeleteOnClose, TheNameGoesWithTheLastHandle) {
  Sandbox sandbox;
  const std::wstring path = sandbox.path(L"temp.bin");
  {
    OwnedHandle h(CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    ASSERT_TRUE(h.valid()) << GetLastError();
    EXPECT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
  }
  EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
