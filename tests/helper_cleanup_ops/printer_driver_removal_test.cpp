/*
 * Tests DeletePrinterDriver. It checks the driver against the contract and against the queues that
 * use it, then deletes it. While the driver is in use or busy, it restarts the spooler at most
 * once and tries again. Each case checks the result, LastFailureCode, DriverDeletionBlocked, the
 * logged lines and how many spooler starts the deletion caused. Each case of the first test also
 * checks that the driver is gone exactly when deletion succeeded and that the spooler is running
 * at the end. Judging by the cases, 12 comes with success or a refused deletion, 10 with a
 * conflicting driver or queue, and 11 with a failed inspection or listing.
 */
#include <string>

#include <winsim/services.h>
#include <winsim/spooler.h>

#include "cleanup_ops_fixture.h"
#include "virtual_printer/contract.h"
#include "virtual_printer/contract_inspection.h"
#include "virtual_printer/inspect_driver.h"
#include "virtual_printer/printer_driver_removal.h"

namespace virtual_printer {
namespace {

template <class Change>
winsim::VirtualPrinterSetup With(Change change) {
  winsim::VirtualPrinterSetup s;
  change(s);
  return s;
}

class PrinterDriverRemovalTest : public CleanupOpsTest {
 public:
  // Returns the simulated spooler component, whose driver list the helpers and the replacement
  // test read and change.
  winsim::Spooler& spooler() { return machine().component<winsim::Spooler>(); }
  // Counts drivers with the contract name. The count is zero exactly when the deletion is expected
  // to have succeeded.
  size_t drivers_named() {
    size_t n = 0;
    for (const winsim::PrinterDriver& d : spooler().drivers())
      if (d.name == kPrinterDriverName) ++n;
    return n;
  }
  // Counts successful StartServiceW calls in the trace. The difference before and after
  // DeletePrinterDriver gives the restarts it caused.
  uint64_t spooler_starts() {
    uint64_t n = 0;
    for (const winsim::CallRecord& call : machine().trace().calls())
      if (call.function == "StartServiceW" && !call.failed) ++n;
    return n;
  }
};

TEST_F(PrinterDriverRemovalTest, DriverGoesOrIsLeftWithTheReason) {
  struct Case {
    const char* name;
    winsim::VirtualPrinterSetup setup;
    bool delete_queue_first;
    bool deleted;
    int32_t code;
    bool blocked;
    Lines lines;
    uint64_t restarts;
  };
  const std::wstring in_use = FailureLine(kDeleteDriverCallStep, 3001);
  // "in use until one restart" succeeds after one restart. "still in use after one restart" stops
  // after that single restart and sets the blocked flag. Two busy answers behave the same way with
  // 170.
  const Case cases[] = {
      {"free", {}, true, true, 12, false, {}, 0},
      {"absent", With([](auto& s) { s.with_queue = s.with_driver = false; }), false, true, 12, false, {}, 0},
      {"in use until one restart", With([](auto& s) { s.driver_in_use_restarts = 0; }), true, true, 12, false, {}, 1},
      {"still in use after one restart", With([](auto& s) { s.driver_in_use_restarts = 1; }), true, false, 12, true,
       {in_use}, 1},
      {"busy once", With([](auto& s) { s.driver_busy_answers = 1; }), true, true, 12, false, {}, 1},
      {"busy twice", With([](auto& s) { s.driver_busy_answers = 2; }), true, false, 12, true,
       {FailureLine(kDeleteDriverCallStep, 170)}, 1},
      {"the printer queue still on it", {}, false, false, 12, false,
       {FailureLine(kFixedQueueStillUsesDriverStep, 3001)}, 0},
      {"another queue on it", With([](auto& s) { s.other_queue_uses_driver = true; }), true, false, 10, false,
       {FailureLine(kUnexpectedQueueUsesDriverStep, 3001)}, 0},
      {"another version", With([](auto& s) { s.driver_version = 4; }), true, false, 10, false,
       {FailureLine(kConflictingDriverStep, 13)}, 0},
      {"a duplicate", With([](auto& s) { s.second_driver = true; }), true, false, 10, false,
       {FailureLine(kConflictingDriverStep, 13)}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_machine();
    install(c.setup);
    // The queue is removed first except in the case where it is meant to still use the driver and
    // block deletion.
    if (c.delete_queue_first) ASSERT_TRUE(ops().DeletePrinterQueue());
    const uint64_t starts = spooler_starts();
    EXPECT_EQ(ops().DeletePrinterDriver(), c.deleted);
    EXPECT_EQ(ops().LastFailureCode(), c.code);
    EXPECT_EQ(ops().DriverDeletionBlocked(), c.blocked);
    EXPECT_EQ(lines(), c.lines);
    EXPECT_EQ(spooler_starts() - starts, c.restarts);
    EXPECT_EQ(drivers_named() == 0, c.deleted);
    // Whether deletion succeeded or not, the spooler must be left running.
    EXPECT_EQ(machine().component<winsim::ServiceControlManager>().spooler().state(),
              static_cast<DWORD>(SERVICE_RUNNING));
    EXPECT_EQ(open_handles(), 0u);
  }
}

// The blocked flag belongs to the latest call only. A second attempt makes one more restart, which
// is enough for this setup, and clears the flag.
TEST_F(PrinterDriverRemovalTest, TheBlockedFlagIsClearedByTheNextAttempt) {
  install(With([](auto& s) { s.driver_in_use_restarts = 1; }));
  ASSERT_TRUE(ops().DeletePrinterQueue());
  EXPECT_FALSE(ops().DeletePrinterDriver());
  EXPECT_TRUE(ops().DriverDeletionBlocked());
  // The second call restarts once more, which is enough.
  EXPECT_TRUE(ops().DeletePrinterDriver());
  EXPECT_FALSE(ops().DriverDeletionBlocked());
}

// The driver is in use until one restart, so every case goes through the restart path.
// ERROR_UNKNOWN_PRINTER_DRIVER from the delete call counts as already gone. The third
// EnumPrinterDriversW is the check after deletion. A failed restart leaves the driver in use and
// sets the blocked flag.
TEST_F(PrinterDriverRemovalTest, FailuresOfTheCalls) {
  struct Case {
    const char* name;
    const char* function;
    uint64_t nth;
    DWORD error;
    bool deleted;
    int32_t code;
    bool blocked;
    Lines lines;
  };
  const Case cases[] = {
      {"inspection", "EnumPrinterDriversW", 1, 5, false, 11, false, {FailureLine(kDriverContractSizeStep, 5)}},
      {"queue listing", "EnumPrintersW", 1, 5, false, 11, false,
       {L"[ZELTVirtualPrinterCleanup] EnumPrintersW(size) failed, error=5"}},
      {"deletion refused", "DeletePrinterDriverExW", 1, 5, false, 12, false, {FailureLine(kDeleteDriverCallStep, 5)}},
      {"gone meanwhile", "DeletePrinterDriverExW", 1, ERROR_UNKNOWN_PRINTER_DRIVER, true, 12, false, {}},
      {"inspection after the deletion", "EnumPrinterDriversW", 3, 5, false, 11, false,
       {FailureLine(kDriverContractSizeStep, 5)}},
      {"restart fails", "StartServiceW", 1, 1058, false, 12, true,
       {L"[ZELTVirtualPrinterCleanup] StartServiceW(Spooler) failed, error=1058", FailureLine(kDeleteDriverCallStep, 3001)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_machine();
    install(With([](auto& s) { s.driver_in_use_restarts = 0; }));
    ASSERT_TRUE(ops().DeletePrinterQueue());
    machine().faults().fail_nth(c.function, c.nth, c.error);
    EXPECT_EQ(ops().DeletePrinterDriver(), c.deleted);
    EXPECT_EQ(ops().LastFailureCode(), c.code);
    EXPECT_EQ(ops().DriverDeletionBlocked(), c.blocked);
    EXPECT_EQ(lines(), c.lines);
  }
}

// When the delete call runs, the driver's version is changed to 4. The check after deletion then
// finds a different driver under the same name and reports a conflict with 10, without setting the
// blocked flag.
TEST_F(PrinterDriverRemovalTest, ADriverReplacedDuringTheDeletionIsAConflict) {
  install(With([](auto& s) { s.driver_in_use_restarts = 0; }));
  ASSERT_TRUE(ops().DeletePrinterQueue());
  machine().faults().fail_when(
      [this](const winsim::CallRecord& call) {
        if (call.function == "DeletePrinterDriverExW") {
          for (winsim::PrinterDriver& d : spooler().drivers())
            if (d.name == kPrinterDriverName) d.version = 4;
        }
        return false;
      },
      0);
  EXPECT_FALSE(ops().DeletePrinterDriver());
  EXPECT_EQ(ops().LastFailureCode(), 10);
  EXPECT_FALSE(ops().DriverDeletionBlocked());
  EXPECT_EQ(lines(), Lines{FailureLine(kDriverReplacedDuringDeletionStep, 13)});
}

}  // namespace
}  // namespace virtual_printer
