#include <gtest/gtest.h>

#include <windows.h>

#include <winsim/filesystem.h>
#include <winsim/machine.h>

namespace {

// What Wine cannot show: read-only targets (ignored by Wine as root), other volumes, open targets.
TEST(MoveFileExWModel, ReplacementRefusals) {
  winsim::Machine m;
  auto& fs = winsim::file_system(m);
  fs.set_drive(L'D', DRIVE_FIXED);
  fs.create_file(L"C:\\a.txt", "A");
  fs.create_file(L"C:\\ro.txt", "R", FILE_ATTRIBUTE_READONLY);
  fs.create_file(L"C:\\open.txt", "O");

  EXPECT_FALSE(MoveFileExW(L"C:\\a.txt", L"C:\\ro.txt", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(MoveFileExW(L"C:\\a.txt", L"D:\\a.txt", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SAME_DEVICE));
  HANDLE held = CreateFileW(L"C:\\open.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(MoveFileExW(L"C:\\a.txt", L"C:\\open.txt", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(held);
  EXPECT_EQ(fs.read_file(L"C:\\ro.txt"), "R");
  EXPECT_EQ(fs.read_file(L"C:\\open.txt"), "O");
  EXPECT_EQ(fs.read_file(L"C:\\a.txt"), "A");
  // The moved file keeps its identity and security.
  const uint64_t id = fs.file_id(L"C:\\a.txt");
  ASSERT_TRUE(MoveFileExW(L"C:\\a.txt", L"C:\\open.txt", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(fs.file_id(L"C:\\open.txt"), id);
  EXPECT_EQ(fs.link_count(L"C:\\open.txt"), 1u);
}

}  // namespace
