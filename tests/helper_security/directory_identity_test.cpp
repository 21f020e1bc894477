#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include <winsim/filesystem.h>
#include <winsim/machine.h>

#include "virtual_printer/directory_identity.h"

namespace {

using virtual_printer::CompareDirectoryIdentity;

std::wstring Failure(const wchar_t* step, DWORD error) {
  return L"[ZELTVirtualPrinterCleanup] " + std::wstring(step) + L" failed, error=" + std::to_wstring(error);
}

class DirectoryIdentityTest : public testing::Test {
 protected:
  DirectoryIdentityTest() {
    auto& fs = winsim::file_system(machine_);
    fs.create_directory(L"C:\\Program Files\\ZELT");
    fs.create_directory(L"C:\\Other");
    fs.create_file(L"C:\\Program Files\\ZELT\\ZELT.exe", "MZ");
    fs.create_junction(L"C:\\Link", L"C:\\Program Files\\ZELT");
    fs.set_drive(L'D', DRIVE_FIXED, 0x1234);
    fs.create_directory(L"D:\\ZELT");
  }
  std::vector<std::wstring>& debug() { return machine_.debug_output(); }

  winsim::Machine machine_;
};

TEST_F(DirectoryIdentityTest, SameDirectoryByAnyNameIsTheSame) {
  EXPECT_TRUE(CompareDirectoryIdentity(L"C:\\Program Files\\ZELT", L"c:\\program files\\zelt\\"));
  EXPECT_TRUE(CompareDirectoryIdentity(L"C:\\Link", L"C:\\Program Files\\ZELT"));
  EXPECT_TRUE(CompareDirectoryIdentity(L"C:\\Program Files\\ZELT", L"C:\\Link\\"));
  EXPECT_TRUE(debug().empty());
}

struct FailureCase {
  const char* name;
  const wchar_t* first;
  const wchar_t* second;
  std::wstring line;
};

TEST_F(DirectoryIdentityTest, FailuresAreReportedWithTheirStep) {
  const FailureCase cases[] = {
      {"different directories", L"C:\\Program Files\\ZELT", L"C:\\Other", Failure(L"CompareDirectoryIdentity", 17)},
      {"other volume", L"C:\\Program Files\\ZELT", L"D:\\ZELT", Failure(L"CompareDirectoryIdentity", 17)},
      {"a file", L"C:\\Program Files\\ZELT", L"C:\\Program Files\\ZELT\\ZELT.exe",
       Failure(L"CompareDirectoryIdentity", 267)},
      {"a file first", L"C:\\Link\\ZELT.exe", L"C:\\Program Files\\ZELT", Failure(L"CompareDirectoryIdentity", 267)},
      {"missing", L"C:\\Missing", L"C:\\Other", Failure(L"CreateFileW(CompareDirectoryIdentity)", 2)},
      {"missing parent", L"C:\\Other", L"C:\\Missing\\x", Failure(L"CreateFileW(CompareDirectoryIdentity)", 3)},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    debug().clear();
    EXPECT_FALSE(CompareDirectoryIdentity(c.first, c.second));
    EXPECT_EQ(debug(), std::vector<std::wstring>{c.line});
  }
}

TEST_F(DirectoryIdentityTest, InformationQueriesThatFailAreReported) {
  machine_.faults().fail_nth("GetFileInformationByHandleEx", 2, ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_FALSE(CompareDirectoryIdentity(L"C:\\Other", L"C:\\Other"));
  machine_.faults().fail_nth("GetFileInformationByHandleEx", 1, ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(CompareDirectoryIdentity(L"C:\\Other", L"C:\\Other"));
  EXPECT_EQ(debug(), (std::vector<std::wstring>{Failure(L"GetFileInformationByHandleEx(FileIdInfo)", 8),
                                                Failure(L"GetFileInformationByHandleEx(FileStandardInfo)", 87)}));
}

}  // namespace
