/*
 * Tests DeleteLocalPayload and DeleteSystemDlls. DeleteLocalPayload removes the tray program, the
 * Ghostscript library and the driver package directory under the install target. DeleteSystemDlls
 * removes the two port monitor DLLs from System32. Each case builds a machine with install() and a
 * variant of the default setup, or with direct file-system changes, and then checks the result,
 * the logged lines and which paths are left. Links, junctions, directories in place of files and
 * unknown entries in the package directory are refused. The fault cases show that a failing
 * Windows call is logged while the pieces it does not concern are still removed.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "cleanup_ops_fixture.h"
#include "virtual_printer/contract.h"
#include "virtual_printer/payload_deletion.h"
#include "virtual_printer/system_directory.h"

namespace virtual_printer {
namespace {

// Absolute paths the checks look for: three payload pieces under kTarget and the two monitor DLLs
// under kSystem32.
const std::wstring kTray = JoinPath(kTarget, kTrayProgram);
const std::wstring kGhostscript = JoinPath(kTarget, kGhostscriptLibrary);
const std::wstring kPackage = JoinPath(kTarget, kDriverPackageDirectory);
const std::wstring kInf = JoinPath(kPackage, kDriverPackageInf);
const std::wstring kPortDll = JoinPath(kSystem32, kPortMonitorDll);
const std::wstring kPortUiDll = JoinPath(kSystem32, kPortMonitorUiDll);

// The default installation with one change.
template <class Change>
winsim::VirtualPrinterSetup With(Change change) {
  winsim::VirtualPrinterSetup s;
  change(s);
  return s;
}

// Adds nothing to the shared cleanup fixture; each case supplies its own machine state.
class PayloadDeletionTest : public CleanupOpsTest {};

TEST_F(PayloadDeletionTest, LocalPayloadShapes) {
  struct Case {
    const char* name;
    std::function<void(PayloadDeletionTest&)> build;
    bool deleted;
    Lines lines;
    std::vector<std::wstring> kept;  // besides the target directory itself
  };
  // Each refusal is logged with 13. The step name says what was refused: an unknown entry name, an
  // entry that is a directory or link, or a package directory that is not a plain directory.
  const std::wstring unknown = FailureLine(kRejectUnknownDriverDirectoryEntryStep, 13);
  const std::wstring unsafe_entry = FailureLine(kRejectUnsafePayloadDirectoryEntryStep, 13);
  const std::wstring unsafe_directory = FailureLine(kRejectUnsafePayloadDirectoryStep, 13);
  const Case cases[] = {
      {"as installed", [](auto& t) { t.install(); }, true, {}, {}},
      {"nothing there", [](auto& t) { t.fs().create_directory(kTarget); }, true, {}, {}},
      {"target directory missing", [](auto&) {}, true, {}, {}},
      {"empty package directory",
       [](auto& t) { t.install(With([](auto& s) { s.driver_directory_missing = {kDriverPackageInf, kDriverPackageCatalog, kDriverPackagePpd}; })); },
       true, {}, {}},
      {"read-only files and package directory",
       [](auto& t) {
         // The read-only flag is set on both files and on the package directory. The deletion
         // still succeeds, so each of these must have its read-only attribute cleared before
         // removal.
         t.install();
         for (const std::wstring& path : {kGhostscript, kTray, kInf, kPackage})
           t.fs().set_attributes(path, *t.fs().attributes(path) | FILE_ATTRIBUTE_READONLY);
       },
       true, {}, {}},
      {"package files in another case",
       [](auto& t) {
         // The INF is put back under a differently cased name. It is still accepted as a package
         // file and deleted, so the entry name check ignores case.
         t.install(With([](auto& s) { s.driver_directory_missing = {kDriverPackageInf}; }));
         t.fs().create_file(JoinPath(kPackage, L"zeltpsdriver.INF"), "inf");
       },
       true, {}, {}},
      {"a directory named gsdll64.dll",
       [](auto& t) { t.install(With([](auto& s) { s.directories_instead_of_files = {kGhostscriptLibrary}; })); },
       false, {FailureLine(kRejectUnsafePayloadFileStep, 13)}, {kGhostscript}},
      {"the tray program a symbolic link",
       [](auto& t) {
         // Without the payload, the tray path is free to become a link to an existing system file.
         // The link is refused and left in place, and the file it points to must survive.
         t.install(With([](auto& s) { s.with_payload = false; }));
         t.fs().create_file(L"C:\\Windows\\System32\\notepad.exe", "np");
         t.fs().create_symlink(kTray, L"C:\\Windows\\System32\\notepad.exe", false);
       },
       false, {FailureLine(kRejectUnsafePayloadFileStep, 13)}, {kTray, L"C:\\Windows\\System32\\notepad.exe"}},
      {"a junction as the package directory",
       [](auto& t) {
         // The package directory is a junction to another directory. It is refused as a whole, so
         // the INF behind it is neither followed nor deleted.
         t.install(With([](auto& s) { s.with_driver_directory = false; }));
         t.fs().create_directory(L"C:\\Elsewhere");
         t.fs().create_file(L"C:\\Elsewhere\\ZELTPSDriver.inf", "inf");
         t.fs().create_junction(kPackage, L"C:\\Elsewhere");
       },
       false, {unsafe_directory}, {kPackage, L"C:\\Elsewhere\\ZELTPSDriver.inf"}},
      {"a file as the package directory",
       [](auto& t) {
         t.install(With([](auto& s) { s.with_driver_directory = false; }));
         t.fs().create_file(kPackage, "x");
       },
       false, {unsafe_directory}, {kPackage}},
      {"a fourth file", [](auto& t) { t.install(With([](auto& s) { s.driver_directory_fourth_file = true; })); },
       false, {unknown}, {kPackage, kInf}},
      {"a stranger instead of a package file",
       [](auto& t) {
         // A single unknown name in the package directory refuses the whole directory, so the
         // known INF stays with it.
         t.install(With([](auto& s) { s.driver_directory_missing = {kDriverPackagePpd}; }));
         t.fs().create_file(JoinPath(kPackage, L"ZELTPSDriver.dll"), "x");
       },
       false, {unknown}, {kPackage, kInf}},
      {"a subdirectory", [](auto& t) { t.install(With([](auto& s) { s.driver_directory_subdirectory = true; })); },
       false, {unsafe_entry}, {kPackage, kInf}},
      {"a package file that is a symbolic link",
       [](auto& t) {
         // An INF that is a link is an unsafe entry. The link, the directory and the link's target
         // are all kept.
         t.install(With([](auto& s) { s.driver_directory_missing = {kDriverPackageInf}; }));
         t.fs().create_file(L"C:\\secret.inf", "s");
         t.fs().create_symlink(kInf, L"C:\\secret.inf", false);
       },
       false, {unsafe_entry}, {kPackage, kInf, L"C:\\secret.inf"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_machine();
    c.build(*this);
    // The attributes are recorded before deletion so a refused directory can be checked afterwards
    // for unchanged attributes, including a read-only flag left uncleared. The value is 0 when
    // there is no package directory.
    const DWORD package_attributes = exists(kPackage) ? *fs().attributes(kPackage) : 0;
    EXPECT_EQ(ops().DeleteLocalPayload(kTarget), c.deleted);
    EXPECT_EQ(lines(), c.lines);
    // Each of the three payload paths must exist exactly when the case lists it as kept.
    for (const std::wstring& path : {kTray, kGhostscript, kPackage}) {
      const bool kept = std::find(c.kept.begin(), c.kept.end(), path) != c.kept.end();
      EXPECT_EQ(exists(path), kept) << std::string(path.begin(), path.end());
    }
    // Also checks kept paths outside the payload, such as the target of a link, which the loop
    // above does not cover.
    for (const std::wstring& path : c.kept) EXPECT_TRUE(exists(path)) << std::string(path.begin(), path.end());
    // A refused package directory is left as it was found.
    if (exists(kPackage)) EXPECT_EQ(*fs().attributes(kPackage), package_attributes);
    EXPECT_EQ(open_handles(), 0u);
  }
}

// Each case breaks one call. Only the piece that call belonged to remains; the other two are still
// removed. A failed attribute read on a package entry is reported as a refused entry with 13, not
// with the injected 5.
TEST_F(PayloadDeletionTest, LocalPayloadFailuresAreReportedAndTheOtherPiecesStillGo) {
  struct Case {
    const char* name;
    std::function<void(PayloadDeletionTest&)> arrange;
    std::wstring line;
    std::wstring kept;
  };
  const Case cases[] = {
      // GetFileAttributesW: tray program, Ghostscript library, package directory, its entries.
      {"tray attributes", [](auto& t) { t.machine().faults().fail_nth("GetFileAttributesW", 1, 5); },
       FailureLine(kPayloadAttributesStep, 5), kTray},
      {"read-only not cleared",
       [](auto& t) {
         // Only the Ghostscript library is read-only here, so the first SetFileAttributesW call is
         // the one for it.
         t.fs().set_attributes(kGhostscript, FILE_ATTRIBUTE_READONLY);
         t.machine().faults().fail_nth("SetFileAttributesW", 1, 5);
       },
       FailureLine(kClearReadOnlyStep, 5), kGhostscript},
      {"tray deletion", [](auto& t) { t.machine().faults().fail_nth("DeleteFileW", 1, 5); },
       FailureLine(kDeletePayloadFileStep, 5), kTray},
      {"package directory status", [](auto& t) { t.machine().faults().fail_nth("GetFileAttributesW", 3, 5); },
       FailureLine(kPackageDirectoryExistsStep, 5), kPackage},
      {"package entry attributes", [](auto& t) { t.machine().faults().fail_nth("GetFileAttributesW", 4, 5); },
       FailureLine(kRejectUnsafePayloadDirectoryEntryStep, 13), kPackage},
      {"package listing", [](auto& t) { t.machine().faults().fail_nth("FindFirstFileW", 1, 21); },
       FailureLine(kPackageDirectoryWalkStep, 21), kPackage},
      {"package listing continued", [](auto& t) { t.machine().faults().fail_nth("FindNextFileW", 2, 21); },
       FailureLine(kPackageDirectoryWalkStep, 21), kPackage},
      {"package file deletion", [](auto& t) { t.machine().faults().fail_nth("DeleteFileW", 3, 5); },
       FailureLine(kPackageDirectoryRemoveStep, 5), kPackage},
      {"package directory removal", [](auto& t) { t.machine().faults().fail_nth("RemoveDirectoryW", 1, 5); },
       FailureLine(kPackageDirectoryRemoveStep, 5), kPackage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_machine();
    install();
    c.arrange(*this);
    // Any failed piece makes the whole call return false, even though the other pieces were
    // deleted.
    EXPECT_FALSE(ops().DeleteLocalPayload(kTarget));
    EXPECT_EQ(lines(), Lines{c.line});
    for (const std::wstring& path : {kTray, kGhostscript, kPackage})
      EXPECT_EQ(exists(path), path == c.kept) << std::string(path.begin(), path.end());
  }
}

// A file planted after the package walk must not be removed. The directory is not emptied a second
// time, and RemoveDirectoryW reports ERROR_DIR_NOT_EMPTY.
TEST_F(PayloadDeletionTest, PackageEntryAppearingAfterTheWalkKeepsTheDirectory) {
  install();
  // Someone drops a file into the directory right after the checked files were deleted.
  machine().faults().fail_when(
      [this](const winsim::CallRecord& call) {
        // The predicate runs before each call. It plants the file when RemoveDirectoryW comes, and
        // it returns false so that no call is made to fail.
        if (call.function == "RemoveDirectoryW") fs().create_file(JoinPath(kPackage, L"planted.dll"), "x");
        return false;
      },
      0);
  EXPECT_FALSE(ops().DeleteLocalPayload(kTarget));
  EXPECT_EQ(lines(), Lines{FailureLine(kPackageDirectoryRemoveStep, ERROR_DIR_NOT_EMPTY)});
  EXPECT_TRUE(exists(JoinPath(kPackage, L"planted.dll")));
}

// Both DLLs are attempted even when one fails. For example, a monitor DLL held by the running
// spooler stays while the UI DLL is still deleted.
TEST_F(PayloadDeletionTest, SystemDllsAreBothAttempted) {
  struct Case {
    const char* name;
    std::function<void(PayloadDeletionTest&)> build;
    bool deleted;
    Lines lines;
    std::vector<std::wstring> kept;
  };
  const Case cases[] = {
      // The spooler holds the monitor DLL while it runs; the flow deletes both with it stopped.
      {"as installed", [](auto& t) { t.install(); t.ops().StopSpooler(); }, true, {}, {}},
      {"absent", [](auto&) {}, true, {}, {}},
      {"read-only",
       [](auto& t) {
         t.install();
         t.ops().StopSpooler();
         t.fs().set_attributes(kPortDll, FILE_ATTRIBUTE_READONLY);
         t.fs().set_attributes(kPortUiDll, FILE_ATTRIBUTE_READONLY);
       },
       true, {}, {}},
      {"the monitor DLL loaded by the running spooler", [](auto& t) { t.install(); }, false,
       {FailureLine(kDeletePayloadFileStep, 5)}, {kPortDll}},
      {"the monitor DLL a directory",
       [](auto& t) {
         winsim::VirtualPrinterSetup s;
         s.directories_instead_of_files = {kPortMonitorDll};
         t.install(s);
         t.ops().StopSpooler();
       },
       false, {FailureLine(kRejectUnsafePayloadFileStep, 13)}, {kPortDll}},
      {"system directory unknown",
       [](auto& t) {
         t.install();
         t.ops().StopSpooler();
         // Without the system directory neither DLL path can be built, so both stay and only the
         // GetSystemDirectoryW failure is logged.
         t.machine().faults().fail_nth("GetSystemDirectoryW", 1, 8);
       },
       false, {FailureLine(kSystemDirectoryStep, 8)}, {kPortDll, kPortUiDll}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_machine();
    c.build(*this);
    EXPECT_EQ(ops().DeleteSystemDlls(), c.deleted);
    EXPECT_EQ(lines(), c.lines);
    for (const std::wstring& path : {kPortDll, kPortUiDll}) {
      const bool kept = std::find(c.kept.begin(), c.kept.end(), path) != c.kept.end();
      EXPECT_EQ(exists(path), kept) << std::string(path.begin(), path.end());
    }
  }
}

}  // namespace
}  // namespace virtual_printer
