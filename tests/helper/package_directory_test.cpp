// Opening and pinning a package directory on a simulated disk.
#include <gtest/gtest.h>

#include <winsim/filesystem.h>
#include <winsim/machine.h>

#include "package_directory.h"

namespace {

using virtual_printer::OpenPackageDirectory;
using virtual_printer::PackageDirectory;

class PackageDirectoryTest : public ::testing::Test {
 protected:
  PackageDirectoryTest() : fs(winsim::file_system(machine)) { fs.create_directory(L"C:\\Program Files\\ZELT\\bin"); }

  virtual_printer::FailureReporter Recorder() {
    return [this](std::wstring_view step, DWORD error) { failures.push_back(std::wstring(step) + L"=" + std::to_wstring(error)); };
  }

  // Whether a rename of `path` could start now: it needs DELETE access.
  DWORD OpenForRename(const wchar_t* path) {
    HANDLE h = CreateFileW(path, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return GetLastError();
    CloseHandle(h);
    return ERROR_SUCCESS;
  }

  winsim::Machine machine;
  winsim::FileSystem& fs;
  std::vector<std::wstring> failures;
};

TEST_F(PackageDirectoryTest, PinsEveryDirectoryFromTheRootDownUntilReleased) {
  {
    PackageDirectory directory;
    ASSERT_TRUE(OpenPackageDirectory(L"c:/program files/zelt/bin/", Recorder(), directory));
    EXPECT_EQ(directory.path, L"c:\\program files\\zelt\\bin");
    EXPECT_EQ(directory.handles.size(), 4u);
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(OpenForRename(L"C:\\Program Files"), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(OpenForRename(L"C:\\Program Files\\ZELT\\bin"), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  }
  EXPECT_EQ(OpenForRename(L"C:\\Program Files\\ZELT\\bin"), static_cast<DWORD>(ERROR_SUCCESS));
}

TEST_F(PackageDirectoryTest, DriveRootIsOneDirectory) {
  PackageDirectory directory;
  ASSERT_TRUE(OpenPackageDirectory(L"C:\\", Recorder(), directory));
  EXPECT_EQ(directory.path, L"C:\\");
  EXPECT_EQ(directory.handles.size(), 1u);
}

TEST_F(PackageDirectoryTest, EachFailureIsReportedOnceAndLeavesNothingOpen) {
  fs.create_junction(L"C:\\Program Files\\Link", L"C:\\Program Files\\ZELT");
  fs.create_file(L"C:\\Program Files\\ZELT\\file.txt");
  const std::vector<std::pair<std::wstring, std::wstring>> cases = {
      {L"C:\\Program Files\\..\\ZELT", L"NormalizePackageTargetPath=123"},
      {L"C:\\Program Files\\Missing\\bin", L"OpenPackageDirectoryPath=2"},
      {L"C:\\Program Files\\Link\\bin", L"ValidatePackageDirectoryPath=4393"},
      {L"C:\\Program Files\\ZELT\\file.txt", L"ValidatePackageDirectoryPath=4393"},
  };
  for (const auto& [path, failure] : cases) {
    failures.clear();
    PackageDirectory directory;
    EXPECT_FALSE(OpenPackageDirectory(path, Recorder(), directory)) << path;
    EXPECT_EQ(failures, std::vector<std::wstring>{failure}) << path;
    EXPECT_TRUE(directory.path.empty()) << path;
    EXPECT_TRUE(directory.handles.empty()) << path;
    EXPECT_EQ(OpenForRename(L"C:\\Program Files"), static_cast<DWORD>(ERROR_SUCCESS)) << path;
  }
}

TEST_F(PackageDirectoryTest, UnverifiableFinalPathIsRefused) {
  machine.faults().fail_all("GetFinalPathNameByHandleW", ERROR_ACCESS_DENIED);
  PackageDirectory directory;
  EXPECT_FALSE(OpenPackageDirectory(L"C:\\Program Files\\ZELT", Recorder(), directory));
  EXPECT_EQ(failures, std::vector<std::wstring>{L"VerifyPackageDirectoryCanonicalPath=161"});
}

}  // namespace
