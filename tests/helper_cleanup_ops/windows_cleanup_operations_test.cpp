#include <memory>
#include <string>

#include <winsim/filesystem.h>

#include "cleanup_ops_fixture.h"
#include "virtual_printer/cleanup_operations.h"

namespace virtual_printer {
namespace {

class WindowsCleanupOperationsTest : public CleanupOpsTest {
 protected:
  CleanupOperations& interface() { return ops(); }
};

TEST_F(WindowsCleanupOperationsTest, StartsWithTheCodeItWasGivenAndNothingBlocked) {
  EXPECT_EQ(interface().LastFailureCode(), 12);
  EXPECT_FALSE(interface().DriverDeletionBlocked());
  WindowsCleanupOperations other(kConflictFailureCode);
  EXPECT_EQ(other.LastFailureCode(), 10);
}

TEST_F(WindowsCleanupOperationsTest, LegacyRecoveryIsRefusedForNow) {
  install();
  EXPECT_EQ(interface().RecoverOwnerlessLegacy(kTarget), 11);
  EXPECT_EQ(lines(), Lines{FailureLine(L"RecoverOwnerlessLegacy", ERROR_NOT_SUPPORTED)});
  EXPECT_TRUE(registry().key_exists(kOwnerKey));
}

TEST_F(WindowsCleanupOperationsTest, RetriesWaitTwoHundredMilliseconds) {
  const uint64_t started = machine().clock().now_ms();
  interface().WaitBeforeRetry();
  EXPECT_EQ(machine().clock().now_ms() - started, 200u);
}

TEST_F(WindowsCleanupOperationsTest, DirectoryIdentityAndFailuresGoToTheCleanupLog) {
  fs().create_directory(kTarget);
  fs().create_junction(L"C:\\ZeltLink", kTarget);
  fs().create_file(L"C:\\file.txt", "x");
  EXPECT_TRUE(interface().CompareDirectoryIdentity(kTarget, L"C:\\ZeltLink"));
  EXPECT_FALSE(interface().CompareDirectoryIdentity(kTarget, L"C:\\file.txt"));
  interface().ReportFailure(L"SomeStep", 5);
  EXPECT_EQ(lines(), (Lines{FailureLine(L"CompareDirectoryIdentity", 267), FailureLine(L"SomeStep", 5)}));
}

}  // namespace
}  // namespace virtual_printer
