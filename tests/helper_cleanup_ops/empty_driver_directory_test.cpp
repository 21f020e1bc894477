/*
 * Checks RemoveEmptyDriverDirectory, which removes the driver package directory under the target
 * only when it is a plain, empty directory. It answers removed-or-absent, rejected or error, and
 * reports failures through the reporter it is given. The first table covers the shapes the path
 * can take. The second fails single calls and checks how many removal attempts are made and how
 * long they take on the simulated clock. Each case starts from a fresh machine and ends with no
 * open handles.
 */
#include <functional>
#include <string>

#include "cleanup_log.h"
#include "cleanup_ops_fixture.h"
#include "virtual_printer/contract.h"
#include "virtual_printer/empty_driver_directory.h"

namespace virtual_printer {
namespace {

const std::wstring kPackage = JoinPath(kTarget, kDriverPackageDirectory);

class EmptyDriverDirectoryTest : public CleanupOpsTest {
 public:
  // Forwards to the library's ReportFailure, so the lines land in the machine's debug output that
  // lines() reads.
  FailureReporter reporter() {
    return [](std::wstring_view step, DWORD error) { virtual_printer::ReportFailure(step, error); };
  }
};

TEST_F(EmptyDriverDirectoryTest, OnlyAPlainEmptyDirectoryIsRemoved) {
  struct Case {
    const char* name;
    std::function<void(EmptyDriverDirectoryTest&)> build;
    EmptyDirectoryRemoval expected;
    Lines lines;
    bool kept;
  };
  // A file or junction in place of the directory is rejected with step error 13. A directory
  // holding anything is rejected with 145 (ERROR_DIR_NOT_EMPTY). A missing target counts as
  // absent, and nothing is reported when the result is removed-or-absent.
  const Case cases[] = {
      {"absent", [](auto& t) { t.fs().create_directory(kTarget); }, EmptyDirectoryRemoval::kRemovedOrAbsent, {}, false},
      {"target absent", [](auto&) {}, EmptyDirectoryRemoval::kRemovedOrAbsent, {}, false},
      {"empty", [](auto& t) { t.fs().create_directory(kPackage); }, EmptyDirectoryRemoval::kRemovedOrAbsent, {}, false},
      {"a file", [](auto& t) { t.fs().create_file(kPackage, "x"); }, EmptyDirectoryRemoval::kRejected,
       {FailureLine(kRejectUnsafeEmptyDriverDirectoryStep, 13)}, true},
      {"a junction to an empty directory",
       [](auto& t) {
         t.fs().create_directory(L"C:\\Elsewhere");
         t.fs().create_directory(kTarget);
         // The junction is rejected even though what it points at is empty, and the junction
         // itself is kept.
         t.fs().create_junction(kPackage, L"C:\\Elsewhere");
       },
       EmptyDirectoryRemoval::kRejected, {FailureLine(kRejectUnsafeEmptyDriverDirectoryStep, 13)}, true},
      {"holding a file", [](auto& t) { t.fs().create_file(JoinPath(kPackage, L"ZELTPSDriver.inf"), "inf"); },
       EmptyDirectoryRemoval::kRejected, {FailureLine(kRejectNonEmptyDriverDirectoryStep, 145)}, true},
      {"holding an empty subdirectory", [](auto& t) { t.fs().create_directory(JoinPath(kPackage, L"x64")); },
       EmptyDirectoryRemoval::kRejected, {FailureLine(kRejectNonEmptyDriverDirectoryStep, 145)}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_machine();
    c.build(*this);
    EXPECT_EQ(RemoveEmptyDriverDirectory(kTarget, reporter()), c.expected);
    EXPECT_EQ(lines(), c.lines);
    EXPECT_EQ(exists(kPackage), c.kept);
    EXPECT_EQ(open_handles(), 0u);
  }
}

TEST_F(EmptyDriverDirectoryTest, FailuresOfTheCalls) {
  struct Case {
    const char* name;
    const char* function;
    uint64_t times;
    DWORD error;
    EmptyDirectoryRemoval expected;
    Lines lines;
    uint64_t removal_attempts;
  };
  // An unreadable attribute gives an error with no line, while listing failures are reported. Two
  // sharing violations (32) followed by a success count as removed after three attempts. Three
  // violations give an error after three attempts, so no more than three are made. A 145 from the
  // removal itself is a rejection with no retry.
  const Case cases[] = {
      {"attributes unreadable", "GetFileAttributesW", 1, 5, EmptyDirectoryRemoval::kError, {}, 0},
      {"listing", "FindFirstFileW", 1, 5, EmptyDirectoryRemoval::kError,
       {FailureLine(kListEmptyDriverDirectoryStep, 5)}, 0},
      {"listing continued", "FindNextFileW", 1, 5, EmptyDirectoryRemoval::kError,
       {FailureLine(kListEmptyDriverDirectoryNextStep, 5)}, 0},
      {"held for a moment", "RemoveDirectoryW", 2, 32, EmptyDirectoryRemoval::kRemovedOrAbsent, {}, 3},
      {"held for good", "RemoveDirectoryW", 3, 32, EmptyDirectoryRemoval::kError,
       {FailureLine(kRemoveEmptyDriverDirectoryStep, 32)}, 3},
      {"filled meanwhile", "RemoveDirectoryW", 1, 145, EmptyDirectoryRemoval::kRejected,
       {FailureLine(kRemoveEmptyDriverDirectoryStep, 145)}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_machine();
    fs().create_directory(kPackage);
    // The expected attempt counts show that the first `times` calls of the function fail with the
    // error, and later calls succeed.
    machine().faults().fail_all(c.function, c.error, c.times);
    const uint64_t started = machine().clock().now_ms();
    EXPECT_EQ(RemoveEmptyDriverDirectory(kTarget, reporter()), c.expected);
    EXPECT_EQ(lines(), c.lines);
    EXPECT_EQ(machine().trace().count("RemoveDirectoryW"), c.removal_attempts);
    // Retries are paced; nothing else waits.
    EXPECT_EQ(machine().clock().now_ms() - started, c.removal_attempts > 1 ? 400u : 0u);
    EXPECT_EQ(open_handles(), 0u);
  }
}

}  // namespace
}  // namespace virtual_printer
