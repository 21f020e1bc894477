// The package path rules that ask Windows: drive types and the full path.
#include <gtest/gtest.h>

#include <windows.h>

#include <winsim/filesystem.h>
#include <winsim/machine.h>

#include "package_path.h"

namespace {

using virtual_printer::NormalizePackagePath;

class PackagePath : public ::testing::Test {
 protected:
  PackagePath() : fs(winsim::file_system(machine)) {}
  winsim::Machine machine;
  winsim::FileSystem& fs;
};

TEST_F(PackagePath, OnlyLocalDrivesAreAccepted) {
  const std::vector<std::pair<UINT, bool>> drive_types = {
      {DRIVE_REMOVABLE, true}, {DRIVE_FIXED, true}, {DRIVE_CDROM, true}, {DRIVE_RAMDISK, true},
      {DRIVE_REMOTE, false},   {DRIVE_UNKNOWN, false},
  };
  wchar_t letter = L'E';
  for (const auto& [type, accepted] : drive_types) {
    fs.set_drive(letter, type);
    std::wstring path;
    const std::wstring text = std::wstring(1, letter) + L":\\ZELT";
    EXPECT_EQ(NormalizePackagePath(text, path), accepted) << "drive type " << type;
    if (accepted) {
      EXPECT_EQ(path, text);
    }
    // The drive letter in lower case names the same drive.
    EXPECT_EQ(NormalizePackagePath(std::wstring(1, static_cast<wchar_t>(letter + 32)) + L":\\ZELT", path), accepted);
    ++letter;
  }
  std::wstring path;
  EXPECT_FALSE(NormalizePackagePath(L"Q:\\ZELT", path)) << "no such drive";
}

TEST_F(PackagePath, FullPathHasNoTrailingSeparatorExceptAtTheRoot) {
  const std::vector<std::pair<std::wstring, std::wstring>> cases = {
      {L"C:\\Program Files\\ZELT\\", L"C:\\Program Files\\ZELT"},
      {L"C:/Program Files/ZELT/", L"C:\\Program Files\\ZELT"},
      {L"\\\\?\\C:\\Program Files\\ZELT", L"C:\\Program Files\\ZELT"},
      {L"C:\\", L"C:\\"},
      // Paths need not exist to be normalised.
      {L"C:\\Not\\There", L"C:\\Not\\There"},
  };
  for (const auto& [text, expected] : cases) {
    std::wstring path;
    ASSERT_TRUE(NormalizePackagePath(text, path)) << text;
    EXPECT_EQ(path, expected) << text;
  }
}

TEST_F(PackagePath, FailingFullPathQueryRejects) {
  machine.faults().fail_all("GetFullPathNameW", ERROR_NOT_ENOUGH_MEMORY);
  std::wstring path = L"stale";
  EXPECT_FALSE(NormalizePackagePath(L"C:\\Program Files\\ZELT", path));
  EXPECT_TRUE(path.empty());
}

}  // namespace
