#include <gtest/gtest.h>

#include <string>

#include <windows.h>

#include "sandbox.h"

namespace {

std::wstring full_path(const std::wstring& name) {
  DWORD needed = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  EXPECT_GT(needed, 0u) << "error " << GetLastError();
  if (needed == 0) return L"<error>";
  std::wstring out(needed, L'\0');
  DWORD length = GetFullPathNameW(name.c_str(), needed, out.data(), nullptr);
  EXPECT_EQ(length + 1, needed);
  out.resize(length);
  return out;
}

std::wstring final_path(HANDLE h, DWORD flags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS) {
  wchar_t buffer[MAX_PATH * 2];
  DWORD length = GetFinalPathNameByHandleW(h, buffer, MAX_PATH * 2, flags);
  EXPECT_GT(length, 0u) << "error " << GetLastError();
  EXPECT_LT(length, static_cast<DWORD>(MAX_PATH * 2));
  return length > 0 && length < MAX_PATH * 2 ? std::wstring(buffer, length) : L"<error>";
}

OwnedHandle open_any(const std::wstring& path, DWORD disposition = OPEN_EXISTING) {
  return OwnedHandle(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, disposition, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

std::wstring parent(const std::wstring& path) { return path.substr(0, path.rfind(L'\\')); }

TEST(GetFullPathNameW, LexicalRules) {
  Sandbox sandbox;
  ASSERT_TRUE(SetCurrentDirectoryW(sandbox.dir().c_str()));
  const std::wstring cwd = sandbox.dir();
  const std::wstring drive = cwd.substr(0, 2);
  struct Case {
    std::wstring in, out;
  };
  const Case cases[] = {
      {L"a\\b", cwd + L"\\a\\b"},
      {L".\\a\\.\\b", cwd + L"\\a\\b"},
      {L"a\\..\\..\\x", parent(cwd) + L"\\x"},
      {L"a/b/c", cwd + L"\\a\\b\\c"},
      {L"\\x\\y", drive + L"\\x\\y"},
      {drive, cwd + L"\\"},
      {drive + L"sub", cwd + L"\\sub"},
      {L"C:\\a\\b\\..\\c", L"C:\\a\\c"},
      {L"C:\\..\\..\\a", L"C:\\a"},
      {L"C:\\a\\\\b", L"C:\\a\\b"},
      {L"C:/a//b/", L"C:\\a\\b\\"},
      {L"C:\\a\\", L"C:\\a\\"},
      {L"C:\\a\\.", L"C:\\a"},
      {L"C:\\a\\..", L"C:\\"},
      {L"C:\\a\\.\\", L"C:\\a\\"},
      // Trailing dots and spaces go from the last component, one dot from inner ones.
      {L"C:\\a.\\b", L"C:\\a\\b"},
      {L"C:\\a\\b.", L"C:\\a\\b"},
      {L"C:\\a\\b. . .", L"C:\\a\\b"},
      {L"C:\\a \\b", L"C:\\a \\b"},
      {L"C:\\a\\b \\", L"C:\\a\\b \\"},
      {L"C:\\a\\...", L"C:\\a\\"},
      // Device paths are normalised below their prefix; only opening a file takes \\?\ literally.
      {L"\\\\?\\C:\\a\\..\\b.", L"\\\\?\\C:\\b"},
      {L"\\\\?\\C:/a", L"\\\\?\\C:\\a"},
      // UNC paths keep server and share as their root.
      {L"\\\\server\\share\\a\\..\\..\\b", L"\\\\server\\share\\b"},
      {L"//server/share/x", L"\\\\server\\share\\x"},
      {L"\\\\.\\C:\\a\\..\\b", L"\\\\.\\C:\\b"},
  };
  for (const auto& c : cases) EXPECT_EQ(full_path(c.in), c.out) << "input: " << testing::PrintToString(c.in);
}

TEST(GetFullPathNameW, SizeProtocolAndFilePart) {
  Sandbox sandbox;
  const std::wstring path = L"C:\\dir\\name.txt";
  EXPECT_EQ(GetFullPathNameW(path.c_str(), 0, nullptr, nullptr), path.size() + 1);
  wchar_t buffer[64];
  // One unit short of the terminator: the size needed comes back, terminator included.
  EXPECT_EQ(GetFullPathNameW(path.c_str(), static_cast<DWORD>(path.size()), buffer, nullptr), path.size() + 1);
  LPWSTR file_part = nullptr;
  ASSERT_EQ(GetFullPathNameW(path.c_str(), static_cast<DWORD>(path.size() + 1), buffer, &file_part), path.size());
  EXPECT_EQ(std::wstring(buffer), path);
  ASSERT_NE(file_part, nullptr);
  EXPECT_EQ(std::wstring(file_part), L"name.txt");
  file_part = buffer;
  ASSERT_GT(GetFullPathNameW(L"C:\\dir\\", 64, buffer, &file_part), 0u);
  EXPECT_EQ(file_part, nullptr);
  EXPECT_EQ(GetFullPathNameW(L"", 64, buffer, nullptr), 0u);
}

TEST(GetFinalPathNameByHandleW, SpellsEveryComponentAsOnDisk) {
  Sandbox sandbox;
  ASSERT_TRUE(CreateDirectoryW(sandbox.path(L"MixedCase").c_str(), nullptr));
  ASSERT_TRUE(open_any(sandbox.path(L"MixedCase\\File.TXT"), CREATE_NEW).valid());
  OwnedHandle root = open_any(sandbox.dir());
  ASSERT_TRUE(root.valid());
  const std::wstring base = final_path(root.get());
  ASSERT_EQ(base.substr(0, 4), L"\\\\?\\");

  OwnedHandle file = open_any(sandbox.path(L"mixedcase\\FILE.txt"));
  ASSERT_TRUE(file.valid()) << GetLastError();
  EXPECT_EQ(final_path(file.get()), base + L"\\MixedCase\\File.TXT");
  EXPECT_EQ(final_path(file.get(), FILE_NAME_NORMALIZED | VOLUME_NAME_NONE), base.substr(6) + L"\\MixedCase\\File.TXT");
  OwnedHandle dir = open_any(sandbox.path(L"MIXEDCASE\\."));
  ASSERT_TRUE(dir.valid());
  EXPECT_EQ(final_path(dir.get()), base + L"\\MixedCase");
}

TEST(GetFinalPathNameByHandleW, TooSmallBufferGivesTheSizeWithTerminator) {
  Sandbox sandbox;
  OwnedHandle file = open_any(sandbox.path(L"f.txt"), CREATE_NEW);
  ASSERT_TRUE(file.valid());
  const std::wstring full = final_path(file.get());
  wchar_t buffer[4];
  EXPECT_EQ(GetFinalPathNameByHandleW(file.get(), buffer, 4, 0), full.size() + 1);
  std::wstring exact(full.size() + 1, L'\0');
  EXPECT_EQ(GetFinalPathNameByHandleW(file.get(), exact.data(), static_cast<DWORD>(exact.size()), 0), full.size());
  EXPECT_EQ(GetFinalPathNameByHandleW(file.get(), exact.data(), static_cast<DWORD>(full.size()), 0), full.size() + 1);
}

TEST(GetDriveTypeW, TheVolumeOfADirectory) {
  Sandbox sandbox;
  const std::wstring root = sandbox.dir().substr(0, 3);  // the scratch directory's drive
  EXPECT_EQ(GetDriveTypeW(root.c_str()), static_cast<UINT>(DRIVE_FIXED));
  // Any directory names the volume it is on, with or without its final separator.
  EXPECT_EQ(GetDriveTypeW((sandbox.dir() + L"\\").c_str()), static_cast<UINT>(DRIVE_FIXED));
  EXPECT_EQ(GetDriveTypeW(sandbox.dir().c_str()), static_cast<UINT>(DRIVE_FIXED));
  EXPECT_EQ(GetDriveTypeW(sandbox.path(L"missing\\").c_str()), static_cast<UINT>(DRIVE_NO_ROOT_DIR));
  EXPECT_EQ(GetDriveTypeW(L"Q:\\"), static_cast<UINT>(DRIVE_NO_ROOT_DIR));
}

TEST(FileInformation, LogFileChecksSeeAPlainFile) {
  Sandbox sandbox;
  std::wstring path = sandbox.path(L"plain.log");
  OwnedHandle h(CreateFileW(path.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, FILE_FLAG_OPEN_REPARSE_POINT | FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(h.valid()) << GetLastError();
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(h.get(), "12345", 5, &written, nullptr));
  EXPECT_EQ(GetFileType(h.get()), static_cast<DWORD>(FILE_TYPE_DISK));

  FILE_ATTRIBUTE_TAG_INFO tag{};
  ASSERT_TRUE(GetFileInformationByHandleEx(h.get(), FileAttributeTagInfo, &tag, sizeof(tag)));
  EXPECT_EQ(tag.FileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY), 0u);
  EXPECT_EQ(tag.ReparseTag, 0u);

  BY_HANDLE_FILE_INFORMATION info{};
  ASSERT_TRUE(GetFileInformationByHandle(h.get(), &info));
  EXPECT_EQ(info.nNumberOfLinks, 1u);
  EXPECT_EQ(info.nFileSizeLow, 5u);
  EXPECT_EQ(info.nFileSizeHigh, 0u);
  EXPECT_EQ(info.dwFileAttributes & FILE_ATTRIBUTE_ARCHIVE, static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));

  FILE_STANDARD_INFO standard{};
  ASSERT_TRUE(GetFileInformationByHandleEx(h.get(), FileStandardInfo, &standard, sizeof(standard)));
  EXPECT_EQ(standard.EndOfFile.QuadPart, 5);
  EXPECT_EQ(standard.NumberOfLinks, 1u);
  EXPECT_FALSE(standard.Directory);

  // The 128-bit id holds the 64-bit file index.
  FILE_ID_INFO id{};
  ASSERT_TRUE(GetFileInformationByHandleEx(h.get(), FileIdInfo, &id, sizeof(id)));
  uint64_t low = 0;
  for (int i = 7; i >= 0; --i) low = (low << 8) | id.FileId.Identifier[i];
  EXPECT_EQ(low, (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow);
  EXPECT_EQ(static_cast<DWORD>(id.VolumeSerialNumber), info.dwVolumeSerialNumber);

  // A buffer one byte short, and a class that is no class.
  EXPECT_FALSE(GetFileInformationByHandleEx(h.get(), FileAttributeTagInfo, &tag, sizeof(tag) - 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_LENGTH));
  EXPECT_FALSE(GetFileInformationByHandleEx(h.get(), FileIdInfo, &tag, sizeof(tag)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_LENGTH));
  EXPECT_FALSE(GetFileInformationByHandleEx(h.get(), static_cast<FILE_INFO_BY_HANDLE_CLASS>(1000), &tag, sizeof(tag)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
