#include <gtest/gtest.h>
#include <windows.h>
#include <winsim/machine.h>
#include <winsim/services.h>

#include <string>
#include <vector>

#include "virtual_printer/windows_cleanup_operations.h"

namespace virtual_printer {
namespace {

TEST(CleanupOperationsSpooler, TheObjectKeepsTheFirstCapturedStateForEveryRestore) {
  winsim::Machine m;
  winsim::Service& spooler = m.component<winsim::ServiceControlManager>().spooler();
  spooler.set_state(SERVICE_PAUSED);
  WindowsCleanupOperations operations;
  ASSERT_TRUE(operations.PrepareSpoolerForCleanupInspection());
  ASSERT_TRUE(operations.StopSpooler());
  spooler.set_state(SERVICE_STOPPED);
  ASSERT_TRUE(operations.PrepareSpoolerForCleanupInspection());
  EXPECT_EQ(spooler.state(), static_cast<DWORD>(SERVICE_RUNNING));
  EXPECT_TRUE(operations.RestoreOriginalSpoolerState());
  EXPECT_EQ(spooler.state(), static_cast<DWORD>(SERVICE_PAUSED));
  EXPECT_TRUE(m.debug_output().empty());
}

TEST(CleanupOperationsSpooler, FailuresGoToTheCleanupLogChannels) {
  winsim::Machine m;
  winsim::Service& spooler = m.component<winsim::ServiceControlManager>().spooler();
  spooler.set_state(SERVICE_STOPPED);
  spooler.start_type = SERVICE_DISABLED;
  WindowsCleanupOperations operations;
  EXPECT_FALSE(operations.StartSpooler());
  EXPECT_EQ(m.debug_output(),
            std::vector<std::wstring>{L"[ZELTVirtualPrinterCleanup] StartServiceW(Spooler) failed, error=1058"});
}

}  // namespace
}  // namespace virtual_printer
