#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>

#include <string>
#include <vector>

#include <winsim/filesystem.h>
#include <winsim/machine.h>
#include <winsim/security.h>

#include "protected_file.h"
#include "security_match.h"

namespace {

using virtual_printer::CreateProtectedFile;
using virtual_printer::kProtectedFileSddl;
using virtual_printer::ReplaceFileAtomically;
using virtual_printer::ScopedHandle;
using virtual_printer::WriteProtectedText;

constexpr const wchar_t* kDirectory = L"C:\\ProgramData\\ZELT";
constexpr const wchar_t* kJournal = L"C:\\ProgramData\\ZELT\\journal.txt";
constexpr const wchar_t* kState = L"C:\\ProgramData\\ZELT\\state.bin";

class ProtectedFileTest : public testing::Test {
 protected:
  ProtectedFileTest() : fs_(winsim::file_system(machine_)) { fs_.create_directory(kDirectory); }

  // Whether the file's security is exactly the protected file security.
  bool IsProtected(const wchar_t* path) {
    auto d = winsim::security::parse_descriptor(fs_.security(path).data());
    auto wanted = winsim::security::parse_descriptor(winsim::security::sddl(kProtectedFileSddl).data());
    return d && d->owner == wanted->owner && d->dacl == wanted->dacl && (d->control & SE_DACL_PROTECTED);
  }
  std::vector<std::wstring> Entries() { return fs_.list(kDirectory); }

  winsim::Machine machine_;
  winsim::FileSystem& fs_;
};

TEST_F(ProtectedFileTest, NewTextFileCarriesTheProtectedSecurityAndUtf8) {
  ASSERT_TRUE(WriteProtectedText(kJournal, L"begin \u00C4\u20AC\r\n", false));
  EXPECT_EQ(fs_.read_file(kJournal), std::string("begin \xC3\x84\xE2\x82\xAC\r\n"));
  EXPECT_TRUE(IsProtected(kJournal));
  ASSERT_TRUE(WriteProtectedText(kJournal, L"step 1\r\n", true));
  EXPECT_EQ(fs_.read_file(kJournal), std::string("begin \xC3\x84\xE2\x82\xAC\r\nstep 1\r\n"));
  EXPECT_EQ(machine_.trace().count("FlushFileBuffers"), 2u);
}

TEST_F(ProtectedFileTest, ANewTextNeverOverwritesAndAnAppendNeverCreates) {
  virtual_printer::WriteProtectedText(kJournal, L"kept", false);
  EXPECT_FALSE(WriteProtectedText(kJournal, L"other", false));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_EQ(fs_.read_file(kJournal), "kept");

  EXPECT_FALSE(WriteProtectedText(L"C:\\ProgramData\\ZELT\\missing.txt", L"x", true));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(fs_.exists(L"C:\\ProgramData\\ZELT\\missing.txt"));
}

struct AppendRefusal {
  const char* name;
  void (*setup)(winsim::FileSystem&);
  DWORD error;
  const wchar_t* untouched;  // the file whose content must stay
};

TEST_F(ProtectedFileTest, AppendsOnlyToAPlainFileWithExactlyThatSecurity) {
  const AppendRefusal cases[] = {
      {"default security",
       [](winsim::FileSystem& fs) { fs.create_file(kJournal, "old"); }, ERROR_ACCESS_DENIED, kJournal},
      {"protected DACL but another owner",
       [](winsim::FileSystem& fs) {
         fs.create_file(kJournal, "old");
         fs.set_security(kJournal, winsim::security::sddl(L"O:SYG:BAD:P(A;;FA;;;SY)(A;;FA;;;BA)"));
       },
       ERROR_ACCESS_DENIED, kJournal},
      {"a second link",
       [](winsim::FileSystem& fs) {
         fs.create_file(kJournal, "old");
         fs.set_security(kJournal, winsim::security::sddl(kProtectedFileSddl));
         fs.create_hard_link(L"C:\\ProgramData\\ZELT\\planted.txt", kJournal);
       },
       ERROR_INVALID_DATA, kJournal},
      {"a symbolic link to a protected file",
       [](winsim::FileSystem& fs) {
         fs.create_file(L"C:\\ProgramData\\ZELT\\real.txt", "old");
         fs.set_security(L"C:\\ProgramData\\ZELT\\real.txt", winsim::security::sddl(kProtectedFileSddl));
         fs.create_symlink(kJournal, L"C:\\ProgramData\\ZELT\\real.txt", false);
       },
       ERROR_INVALID_DATA, L"C:\\ProgramData\\ZELT\\real.txt"},
  };
  for (const AppendRefusal& c : cases) {
    SCOPED_TRACE(c.name);
    fs_.remove(kDirectory);
    fs_.create_directory(kDirectory);
    c.setup(fs_);
    EXPECT_FALSE(WriteProtectedText(kJournal, L"new", true));
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(fs_.read_file(c.untouched), "old");
  }
}

TEST_F(ProtectedFileTest, TextThatCannotBeConvertedLeavesNoFile) {
  EXPECT_FALSE(WriteProtectedText(kJournal, L"", false));
  machine_.faults().fail_nth("WideCharToMultiByte", 1, ERROR_NO_UNICODE_TRANSLATION);
  EXPECT_FALSE(WriteProtectedText(kJournal, L"x", false));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  EXPECT_FALSE(fs_.exists(kJournal));
}

TEST_F(ProtectedFileTest, CreateProtectedFileHandsOutOnlyAVerifiedHandle) {
  ScopedHandle file;
  ASSERT_TRUE(CreateProtectedFile(kState, true, GENERIC_WRITE, 0, kProtectedFileSddl, file));
  EXPECT_TRUE(file.valid());
  EXPECT_TRUE(virtual_printer::SecurityMatchesSddl(file.get(), SE_FILE_OBJECT, kProtectedFileSddl));
  file.reset();
  // Opened again, it must still match; a directory never passes.
  EXPECT_TRUE(CreateProtectedFile(kState, false, GENERIC_READ, FILE_SHARE_READ, kProtectedFileSddl, file));
  EXPECT_FALSE(CreateProtectedFile(kState, false, GENERIC_READ, FILE_SHARE_READ,
                                   L"O:BAG:BAD:P(A;;FA;;;SY)", file));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(file.valid());
  EXPECT_FALSE(CreateProtectedFile(kDirectory, false, GENERIC_READ, FILE_SHARE_READ, kProtectedFileSddl, file));
  EXPECT_FALSE(CreateProtectedFile(kState, false, GENERIC_READ, 0, L"not sddl", file));
}

TEST_F(ProtectedFileTest, ReplaceSwapsTheContentInOneRename) {
  const std::string first = "first state";
  ASSERT_TRUE(ReplaceFileAtomically(kState, reinterpret_cast<const BYTE*>(first.data()), first.size(),
                                    kProtectedFileSddl));
  EXPECT_EQ(fs_.read_file(kState), first);
  const std::string second = "second";
  ASSERT_TRUE(ReplaceFileAtomically(kState, reinterpret_cast<const BYTE*>(second.data()), second.size(),
                                    kProtectedFileSddl));
  EXPECT_EQ(fs_.read_file(kState), second);
  EXPECT_TRUE(IsProtected(kState));
  EXPECT_EQ(Entries(), std::vector<std::wstring>{L"state.bin"});
  EXPECT_EQ(machine_.trace().count("MoveFileExW"), 2u);
  // The temporary file sat beside the target, named with a GUID in braces.
  bool seen = false;
  for (const auto& call : machine_.trace().calls())
    if (call.function == "MoveFileExW") {
      EXPECT_EQ(call.subject.rfind(L"C:\\ProgramData\\ZELT\\state.bin.tmp.{", 0), 0u);
      EXPECT_EQ(call.subject.size(), std::wstring(kState).size() + 5 + 38);
      EXPECT_EQ(call.subject.back(), L'}');
      seen = true;
    }
  EXPECT_TRUE(seen);
}

struct ReplaceFault {
  const char* function;
  DWORD injected;
  DWORD error;
};

TEST_F(ProtectedFileTest, AFailedReplaceKeepsTheOldFileAndLeavesNoTemporary) {
  const ReplaceFault faults[] = {
      {"MoveFileExW", ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED},
      {"WriteFile", ERROR_DISK_FULL, ERROR_WRITE_FAULT},
      {"FlushFileBuffers", ERROR_DISK_FULL, ERROR_WRITE_FAULT},
      {"GetFileSizeEx", ERROR_INVALID_HANDLE, ERROR_WRITE_FAULT},
      {"CreateFileW", ERROR_SHARING_VIOLATION, ERROR_SHARING_VIOLATION},
  };
  for (const ReplaceFault& f : faults) {
    SCOPED_TRACE(f.function);
    fs_.create_file(kState, "old");
    machine_.faults().fail_nth(f.function, 1, f.injected);
    const std::string bytes = "new";
    EXPECT_FALSE(
        ReplaceFileAtomically(kState, reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), kProtectedFileSddl));
    EXPECT_EQ(GetLastError(), f.error);
    EXPECT_EQ(fs_.read_file(kState), "old");
    EXPECT_EQ(Entries(), std::vector<std::wstring>{L"state.bin"});
    machine_.faults().clear();
  }
}

TEST_F(ProtectedFileTest, ReplaceRefusesNothingToWriteAndAFailedGuid) {
  fs_.create_file(kState, "old");
  const BYTE byte = 1;
  EXPECT_FALSE(ReplaceFileAtomically(kState, &byte, 0, kProtectedFileSddl));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  EXPECT_FALSE(ReplaceFileAtomically(kState, nullptr, 1, kProtectedFileSddl));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  EXPECT_FALSE(ReplaceFileAtomically(kState, &byte, 0x100000000ull, kProtectedFileSddl));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  machine_.faults().fail_nth("CoCreateGuid", 1, ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_FALSE(ReplaceFileAtomically(kState, &byte, 1, kProtectedFileSddl));
  EXPECT_EQ(fs_.read_file(kState), "old");
  EXPECT_EQ(Entries(), std::vector<std::wstring>{L"state.bin"});
  EXPECT_EQ(machine_.trace().count("CreateFileW"), 0u);
}

}  // namespace
