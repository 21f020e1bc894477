/*
 * Tests DeletePrinterQueue. It inspects the queue against the contract, opens it, checks it again
 * through the handle, purges its jobs and deletes it. It then waits on the simulated clock until
 * the spooler removes the queue, checking on each look that no other queue has replaced it. The
 * cases check the result, LastFailureCode, the logged lines, which port a queue of that name uses
 * afterwards, the minimum simulated time spent and that no handle stays open.
 */
#include <functional>
#include <string>

#include <winspool.h>
#include <winsim/spooler.h>

#include "cleanup_ops_fixture.h"
#include "virtual_printer/contract.h"
#include "virtual_printer/inspect_queue.h"
#include "virtual_printer/printer_queue_removal.h"

namespace virtual_printer {
namespace {

template <class Change>
winsim::VirtualPrinterSetup With(Change change) {
  winsim::VirtualPrinterSetup s;
  change(s);
  return s;
}

class PrinterQueueRemovalTest : public CleanupOpsTest {
 public:
  // Returns the simulated spooler component that holds the queues.
  winsim::Spooler& spooler() { return machine().component<winsim::Spooler>(); }
  // Looks the queue up by its contract name and returns null once it is gone.
  winsim::PrintQueue* queue() { return spooler().find_queue(kPrinterQueueName); }
};

TEST_F(PrinterQueueRemovalTest, QueueGoesOrIsLeftWithTheReason) {
  struct Case {
    const char* name;
    winsim::VirtualPrinterSetup setup;
    bool deleted;
    int32_t code;
    Lines lines;
    std::wstring port_left;  // the queue named "ZELT Printer" afterwards prints here; empty: none
    uint64_t waited_at_least;
  };
  const std::wstring mismatch = FailureLine(kQueueMismatchBeforeDeletionStep, 13);
  // With a deletion delay of 40000 ms the wait gives up after at least 30000 simulated ms and logs
  // 170. A delay of 2000 ms is waited out and succeeds.
  const Case cases[] = {
      {"as installed", {}, true, 12, {}, L"", 0},
      {"no queue", With([](auto& s) { s.with_queue = false; }), true, 12, {}, L"", 0},
      {"jobs waiting", With([](auto& s) { s.queue_jobs = 3; }), true, 12, {}, L"", 0},
      {"the spooler lets go after a while", With([](auto& s) { s.queue_deletion_delay_ms = 2000; }), true, 12, {},
       L"", 2000},
      {"the spooler never lets go in time", With([](auto& s) { s.queue_deletion_delay_ms = 40000; }), false, 12,
       {FailureLine(kWaitForQueueDeletionStep, 170)}, kPortName, 30000},
      {"on another port", With([](auto& s) { s.queue_port = L"LPT1:"; }), false, 10, {mismatch}, L"LPT1:", 0},
      {"shared", With([](auto& s) { s.queue_shared = true; }), false, 10, {mismatch}, kPortName, 0},
      {"replaced while it was deleted", With([](auto& s) { s.replacement_queue_port = L"LPT1:"; }), false, 10,
       {FailureLine(kQueueReplacedDuringDeletionStep, 13)}, L"LPT1:", 0},
      {"replaced after a while",
       With([](auto& s) {
         s.queue_deletion_delay_ms = 1000;
         s.replacement_queue_driver = L"Other Driver";
       }),
       false, 10, {FailureLine(kQueueReplacedDuringDeletionStep, 13)}, kPortName, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_machine();
    install(c.setup);
    // Reading the simulated clock before and after the call measures how long the deletion waited.
    const uint64_t started = machine().clock().now_ms();
    EXPECT_EQ(ops().DeletePrinterQueue(), c.deleted);
    EXPECT_EQ(ops().LastFailureCode(), c.code);
    EXPECT_EQ(lines(), c.lines);
    // An empty string means no queue of that name is left; otherwise the queue that remains must
    // print to the expected port.
    EXPECT_EQ(queue() ? queue()->port_name : L"", c.port_left);
    EXPECT_GE(machine().clock().now_ms() - started, c.waited_at_least);
    EXPECT_EQ(open_handles(), 0u);
  }
}

TEST_F(PrinterQueueRemovalTest, FailuresOfTheCalls) {
  struct Case {
    const char* name;
    const char* function;
    uint64_t nth;
    DWORD error;
    bool deleted;
    int32_t code;
    Lines lines;
  };
  // OpenPrinterW: inspection, then the deletion's open; GetPrinterW: inspection size and
  // data, then the same on the open handle.
  const Case cases[] = {
      {"inspection", "OpenPrinterW", 1, 5, false, 11, {FailureLine(kOpenQueueContractStep, 5)}},
      {"open for deletion", "OpenPrinterW", 2, 5, false, 11, {FailureLine(kOpenQueueForDeletionStep, 5)}},
      {"gone before the open", "OpenPrinterW", 2, ERROR_INVALID_PRINTER_NAME, true, 12, {}},
      {"handle unreadable", "GetPrinterW", 3, 5, false, 11,
       {FailureLine(kQueueContractSizeStep, 5), FailureLine(kQueueChangedBeforeDeletionStep, 13)}},
      {"purge", "SetPrinterW", 1, 5, false, 12, {FailureLine(kPurgeQueueStep, 5)}},
      {"purge finds nothing", "SetPrinterW", 1, ERROR_NO_MORE_ITEMS, true, 12, {}},
      {"deletion", "DeletePrinter", 1, 5, false, 12, {FailureLine(kDeleteQueueStep, 5)}},
      {"inspection while waiting", "OpenPrinterW", 3, 5, false, 11, {FailureLine(kOpenQueueContractStep, 5)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_machine();
    // The 1000 ms deletion delay makes the wait loop run, so a third OpenPrinterW call, the
    // inspection while waiting, takes place.
    install(With([](auto& s) { s.queue_deletion_delay_ms = 1000; }));
    machine().faults().fail_nth(c.function, c.nth, c.error);
    EXPECT_EQ(ops().DeletePrinterQueue(), c.deleted);
    EXPECT_EQ(ops().LastFailureCode(), c.code);
    EXPECT_EQ(lines(), c.lines);
    EXPECT_EQ(open_handles(), 0u);
  }
}

// The queue is moved to another port at the second OpenPrinterW, the one made for deletion. The
// handle check sees the change and leaves the queue alone.
TEST_F(PrinterQueueRemovalTest, QueueTakenOverBetweenInspectionAndOpenIsLeftAlone) {
  install();
  int opens = 0;
  machine().faults().fail_when(
      [&](const winsim::CallRecord& call) {
        if (call.function == "OpenPrinterW" && ++opens == 2) queue()->port_name = L"LPT1:";
        return false;
      },
      0);
  EXPECT_FALSE(ops().DeletePrinterQueue());
  EXPECT_EQ(ops().LastFailureCode(), 10);
  EXPECT_EQ(lines(), Lines{FailureLine(kQueueChangedBeforeDeletionStep, 13)});
  ASSERT_NE(queue(), nullptr);
  // The queue was never marked for deletion, so the refusal happened before DeletePrinter was
  // called.
  EXPECT_EQ(queue()->status & PRINTER_STATUS_PENDING_DELETION, 0u);
}

}  // namespace
}  // namespace virtual_printer
