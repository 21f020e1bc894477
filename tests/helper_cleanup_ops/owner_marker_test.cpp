/*
 * Tests the owner-marker operations. ReadOwnerInstallPath turns the registry key kOwnerKey into an
 * OwnerState and an install path, and DeleteOwnerMarker removes that key while holding the owner
 * mutation lock. Each case starts from fresh_machine() and install(), changes the marker through
 * the fixture's registry, and then checks four things: the returned state, the path, the logged
 * failure lines, and that no handle stays open. fail_nth makes the nth call of a named Windows
 * function fail, so these tests also pin down the order in which the reader and the deleter call
 * the registry.
 */
#include <functional>
#include <string>

#include <winsim/security.h>

#include "cleanup_ops_fixture.h"
#include "owner_mutation_lock.h"
#include "virtual_printer/owner_marker.h"

namespace virtual_printer {
namespace {

// Adds two shortcuts that write values straight under kOwnerKey, so each case only states the
// value it changes.
class OwnerMarkerTest : public CleanupOpsTest {
 public:
  // The type defaults to REG_SZ, so the expandable-path cases must pass REG_EXPAND_SZ explicitly.
  void set_text(const wchar_t* name, const std::wstring& text, DWORD type = REG_SZ) {
    registry().set_string(kOwnerKey, name, text, type);
  }
  // Stores raw bytes under any declared type. This lets cases build values a normal string writer
  // never produces: zero bytes, an odd length, no terminator, or an embedded zero.
  void set_bytes(const wchar_t* name, DWORD type, std::vector<uint8_t> bytes) {
    registry().set_value(kOwnerKey, name, type, std::move(bytes));
  }
};

TEST_F(OwnerMarkerTest, ReadsTheOwnerStateAndPath) {
  // build changes the installed marker. expected, path and lines are what the reader must return,
  // write and log for that marker.
  struct Case {
    const char* name;
    std::function<void(OwnerMarkerTest&)> build;
    OwnerState expected;
    std::wstring path;
    Lines lines;
  };
  // Content problems are all logged with 13. The step name tells them apart: a wrong size or type,
  // a malformed string, or a broken contract on Installed or Version.
  const std::wstring malformed = FailureLine(kOwnerPathMalformedStep, 13);
  const std::wstring size = FailureLine(kOwnerPathSizeStep, 13);
  const std::wstring contract = FailureLine(kValidateOwnerMarkerStep, 13);
  const Case cases[] = {
      {"no marker", [](auto& t) { t.registry().delete_key(kOwnerKey); }, OwnerState::kNoOwnerMarker, L"", {}},
      {"no parent either", [](auto& t) { t.registry().delete_key(L"HKLM\\SOFTWARE\\ZELT"); },
       OwnerState::kNoOwnerMarker, L"", {}},
      {"owned outside Windows Installer", [](auto&) {}, OwnerState::kOwnedOutsideWindowsInstaller, kTarget, {}},
      {"owned by Windows Installer, without Installed and Version",
       [](auto& t) {
         // With a product code present, the marker is read as owned by Windows Installer even
         // after Installed and Version are removed. The later cases show that removing either of
         // them from the default marker makes it unreadable.
         t.set_text(kOwnerProductCodeValue, L"{6F1B2F4E-0000-4000-8000-000000000001}");
         t.registry().delete_value(kOwnerKey, kInstalledValue);
         t.registry().delete_value(kOwnerKey, kVersionValue);
       },
       OwnerState::kOwnedByWindowsInstaller, kTarget, {}},
      {"an empty product code still means Windows Installer",
       [](auto& t) { t.set_text(kOwnerProductCodeValue, L""); }, OwnerState::kOwnedByWindowsInstaller, kTarget, {}},
      {"expandable path",
       [](auto& t) { t.set_text(kOwnerInstallPathValue, L"%ProgramFiles%\\ZELT", REG_EXPAND_SZ); },
       OwnerState::kOwnedOutsideWindowsInstaller, L"C:\\Program Files\\ZELT", {}},
      {"expandable path of a Windows Installer owner",
       [](auto& t) {
         // Expansion also applies in the Windows Installer state, so the path comes back as
         // C:\Program Files\ZELT there too.
         t.set_text(kOwnerInstallPathValue, L"%ProgramFiles%\\ZELT", REG_EXPAND_SZ);
         t.set_text(kOwnerProductCodeValue, L"{6F1B2F4E-0000-4000-8000-000000000001}");
       },
       OwnerState::kOwnedByWindowsInstaller, L"C:\\Program Files\\ZELT", {}},
      {"plain text is not expanded", [](auto& t) { t.set_text(kOwnerInstallPathValue, L"%ProgramFiles%\\ZELT"); },
       OwnerState::kOwnedOutsideWindowsInstaller, L"%ProgramFiles%\\ZELT", {}},
      {"path missing", [](auto& t) { t.registry().delete_value(kOwnerKey, kOwnerInstallPathValue); },
       OwnerState::kUnreadable, L"", {FailureLine(kOwnerPathMissingStep, 13)}},
      {"path as REG_MULTI_SZ",
       [](auto& t) { t.registry().set_multi_string(kOwnerKey, kOwnerInstallPathValue, {kTarget}); },
       OwnerState::kUnreadable, L"", {size}},
      {"path as REG_DWORD", [](auto& t) { t.registry().set_dword(kOwnerKey, kOwnerInstallPathValue, 1); },
       OwnerState::kUnreadable, L"", {size}},
      {"path of zero bytes", [](auto& t) { t.set_bytes(kOwnerInstallPathValue, REG_SZ, {}); },
       OwnerState::kUnreadable, L"", {size}},
      {"path of an odd size", [](auto& t) { t.set_bytes(kOwnerInstallPathValue, REG_SZ, {'C', 0, 0}); },
       OwnerState::kUnreadable, L"", {size}},
      {"path without terminator", [](auto& t) { t.set_bytes(kOwnerInstallPathValue, REG_SZ, {'C', 0, ':', 0}); },
       OwnerState::kUnreadable, L"", {malformed}},
      {"path with an embedded zero",
       [](auto& t) { t.set_bytes(kOwnerInstallPathValue, REG_SZ, {'C', 0, 0, 0, 'D', 0, 0, 0}); },
       OwnerState::kUnreadable, L"", {malformed}},
      {"path above the size limit",
       [](auto& t) { t.set_text(kOwnerInstallPathValue, std::wstring(32768, L'a')); }, OwnerState::kUnreadable, L"",
       {size}},
      {"Installed missing", [](auto& t) { t.registry().delete_value(kOwnerKey, kInstalledValue); },
       OwnerState::kUnreadable, L"", {contract}},
      {"Installed 0", [](auto& t) { t.registry().set_dword(kOwnerKey, kInstalledValue, 0); },
       OwnerState::kUnreadable, L"", {contract}},
      {"Installed as text", [](auto& t) { t.set_text(kInstalledValue, L"1"); }, OwnerState::kUnreadable, L"",
       {contract}},
      {"Installed as a QWORD", [](auto& t) { t.registry().set_qword(kOwnerKey, kInstalledValue, 1); },
       OwnerState::kUnreadable, L"", {contract}},
      {"Installed as 4 binary bytes", [](auto& t) { t.set_bytes(kInstalledValue, REG_BINARY, {1, 0, 0, 0}); },
       OwnerState::kUnreadable, L"", {contract}},
      {"Version missing", [](auto& t) { t.registry().delete_value(kOwnerKey, kVersionValue); },
       OwnerState::kUnreadable, L"", {contract}},
      {"Version not dotted", [](auto& t) { t.set_text(kVersionValue, L"1.0"); }, OwnerState::kUnreadable, L"",
       {contract}},
      {"Version with a leading zero", [](auto& t) { t.set_text(kVersionValue, L"1.01.0"); },
       OwnerState::kUnreadable, L"", {contract}},
      {"Version as a DWORD", [](auto& t) { t.registry().set_dword(kOwnerKey, kVersionValue, 100); },
       OwnerState::kUnreadable, L"", {contract}},
      {"Version without terminator", [](auto& t) { t.set_bytes(kVersionValue, REG_SZ, {'1', 0, '.', 0}); },
       OwnerState::kUnreadable, L"", {contract}},
  };
  // Every case gets a fresh machine, so registry changes from one case never reach the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_machine();
    install();
    c.build(*this);
    // The path is preset so the test proves the reader overwrites it. The reader leaves it empty
    // when the marker is absent or unreadable, and sets the full path otherwise.
    std::wstring path = L"left over";
    EXPECT_EQ(ops().ReadOwnerInstallPath(path), c.expected);
    EXPECT_EQ(path, c.path);
    // Readable states and an absent marker log nothing; every unreadable case logs exactly one
    // line.
    EXPECT_EQ(lines(), c.lines);
    // Each early return inside the reader must still close every registry key it opened.
    EXPECT_EQ(open_handles(), 0u);
  }
}

// Every read is made to fail with ERROR_ACCESS_DENIED, logged as 5 for the step concerned. The
// exception is the Installed query: its failure is reported as a contract breach with 13, the same
// as a missing Installed value.
TEST_F(OwnerMarkerTest, ReadFailuresOfWindowsCallsAreReportedWithTheirError) {
  struct Case {
    const char* name;
    const char* function;
    uint64_t nth;
    std::wstring line;
  };
  // The calls in order: open, path size, path data, product code, Installed, Version size and data.
  const Case cases[] = {
      {"open", "RegOpenKeyExW", 1, FailureLine(kOpenOwnerStep, 5)},
      {"path size", "RegQueryValueExW", 1, FailureLine(kOwnerPathSizeStep, 5)},
      {"path data", "RegQueryValueExW", 2, FailureLine(kOwnerPathStep, 5)},
      {"product code", "RegQueryValueExW", 3, FailureLine(kOwnerProductCodeStep, 5)},
      {"Installed", "RegQueryValueExW", 4, FailureLine(kValidateOwnerMarkerStep, 13)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_machine();
    install();
    // The nth number counts calls of that function in the order listed above, so the cases break
    // the reader at each step in turn.
    machine().faults().fail_nth(c.function, c.nth, ERROR_ACCESS_DENIED);
    std::wstring path;
    EXPECT_EQ(ops().ReadOwnerInstallPath(path), OwnerState::kUnreadable);
    // The path stays empty whichever step failed.
    EXPECT_EQ(path, L"");
    EXPECT_EQ(lines(), Lines{c.line});
  }
}

// A REG_EXPAND_SZ path needs two ExpandEnvironmentStringsW calls: the first gets the size and the
// second fills the buffer. A failure of either one makes the marker unreadable and logs the error
// that was injected.
TEST_F(OwnerMarkerTest, ExpansionFailuresAreReported) {
  struct Case {
    uint64_t nth;
    std::wstring line;
  };
  const Case cases[] = {{1, FailureLine(kExpandOwnerPathSizeStep, 8)}, {2, FailureLine(kExpandOwnerPathStep, 8)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nth);
    fresh_machine();
    install();
    registry().set_string(kOwnerKey, kOwnerInstallPathValue, L"%ProgramFiles%\\ZELT", REG_EXPAND_SZ);
    machine().faults().fail_nth("ExpandEnvironmentStringsW", c.nth, ERROR_NOT_ENOUGH_MEMORY);
    std::wstring path;
    EXPECT_EQ(ops().ReadOwnerInstallPath(path), OwnerState::kUnreadable);
    EXPECT_EQ(path, L"");
    EXPECT_EQ(lines(), Lines{c.line});
  }
}

// Deletion removes the marker key together with its subkeys, but touches nothing else under the
// parent key.
TEST_F(OwnerMarkerTest, DeletionRemovesTheWholeMarkerAndKeepsItsParent) {
  install();
  // The subkey shows that the deletion goes down the whole tree. The sibling value on the parent
  // shows that only kOwnerKey is removed.
  registry().create_key(std::wstring(kOwnerKey) + L"\\Leftover");
  registry().set_string(L"HKLM\\SOFTWARE\\ZELT", L"Other", L"kept");
  EXPECT_TRUE(ops().DeleteOwnerMarker());
  EXPECT_FALSE(registry().key_exists(kOwnerKey));
  EXPECT_EQ(registry().string_value(L"HKLM\\SOFTWARE\\ZELT", L"Other"), L"kept");
  EXPECT_EQ(lines(), Lines{});
  EXPECT_EQ(open_handles(), 0u);
}

// A missing marker and a missing parent key both count as already deleted: the call returns true
// and logs nothing.
TEST_F(OwnerMarkerTest, DeletionOfAnAbsentMarkerSucceedsSilently) {
  for (const wchar_t* removed : {kOwnerKey, L"HKLM\\SOFTWARE\\ZELT"}) {
    fresh_machine();
    install();
    registry().delete_key(removed);
    EXPECT_TRUE(ops().DeleteOwnerMarker());
    EXPECT_EQ(lines(), Lines{});
  }
}

// The deletion takes the owner mutation mutex even though this process already holds it, and it
// still succeeds instead of timing out.
TEST_F(OwnerMarkerTest, DeletionTakesTheLockAgainInsideTheHoldingProcess) {
  install();
  bool deleted = false;
  EXPECT_TRUE(WithOwnerMutationLock([&] {
    deleted = ops().DeleteOwnerMarker();
    return true;
  }));
  EXPECT_TRUE(deleted);
  EXPECT_FALSE(registry().key_exists(kOwnerKey));
}

TEST_F(OwnerMarkerTest, DeletionWaitsNoLongerThanTheLockAllows) {
  install();
  // A second simulated process creates the named mutex with the contract's security descriptor and
  // owns it. This process must then wait for it and give up.
  winsim::Process& other = machine().create_process(winsim::ProcessSpec{});
  {
    // While `as` is alive, the Windows calls run as `other`. The handle is never closed or
    // released, so `other` still owns the mutex after the scope ends.
    winsim::Machine::AsProcess as(machine(), other);
    std::vector<uint8_t> descriptor = winsim::security::sddl(kOwnerMutationMutexSddl);
    SECURITY_ATTRIBUTES sa{sizeof sa, descriptor.data(), FALSE};
    HANDLE held = CreateMutexW(&sa, FALSE, kOwnerMutationMutexName);
    // A zero-timeout wait succeeds at once on the new mutex and makes `other` its owner.
    ASSERT_EQ(WaitForSingleObject(held, 0), WAIT_OBJECT_0);
  }
  // The deletion stops after its bounded wait, logs ERROR_TIMEOUT, and leaves the key in place.
  EXPECT_FALSE(ops().DeleteOwnerMarker());
  EXPECT_TRUE(registry().key_exists(kOwnerKey));
  EXPECT_EQ(lines(), Lines{FailureLine(kAcquireOwnerMutationMutexStep, ERROR_TIMEOUT)});
}

// First RegOpenKeyExW opens the parent, RegDeleteTreeW removes the marker, and a second
// RegOpenKeyExW checks that it is gone. When the tree deletion fails, the check then finds the key
// still present and logs a second line with ERROR_ALREADY_EXISTS.
TEST_F(OwnerMarkerTest, DeletionFailuresAreReported) {
  struct Case {
    const char* name;
    const char* function;
    uint64_t nth;
    Lines lines;
  };
  const Case cases[] = {
      {"parent open", "RegOpenKeyExW", 1, {FailureLine(kOpenOwnerParentStep, 5)}},
      {"tree deletion", "RegDeleteTreeW", 1,
       {FailureLine(kDeleteOwnerStep, 5), FailureLine(kVerifyOwnerDeletedStep, ERROR_ALREADY_EXISTS)}},
      {"verification", "RegOpenKeyExW", 2, {FailureLine(kVerifyOwnerDeletedStep, 5)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_machine();
    install();
    machine().faults().fail_nth(c.function, c.nth, ERROR_ACCESS_DENIED);
    EXPECT_FALSE(ops().DeleteOwnerMarker());
    EXPECT_EQ(lines(), c.lines);
    EXPECT_EQ(open_handles(), 0u);
  }
}

}  // namespace
}  // namespace virtual_printer
