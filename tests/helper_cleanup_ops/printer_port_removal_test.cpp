/*
 * Tests DeletePrinterPort. The port counts as removable only when no queue uses it and it is
 * served by the expected monitor; a missing port also counts as removed. A queue still on the
 * port, another queue, or another monitor each leave the port and log their own step. Conflicts
 * give code 10, the fixed queue still on the port gives 12, and failed listings give 11.
 */
#include <string>

#include "cleanup_ops_fixture.h"
#include "virtual_printer/contract_inspection.h"
#include "virtual_printer/inspect_port.h"
#include "virtual_printer/inspect_queue_consumers.h"
#include "virtual_printer/printer_port_removal.h"

namespace virtual_printer {
namespace {

class PrinterPortRemovalTest : public CleanupOpsTest {};

TEST_F(PrinterPortRemovalTest, PortIsFreeOnlyWithoutQueuesAndWithItsOwnMonitor) {
  struct Case {
    const char* name;
    winsim::VirtualPrinterSetup setup;
    bool removable;
    int32_t code;
    Lines lines;
  };
  // Starts from the default setup with the queue removed, so each case adds back only what it
  // needs.
  auto setup = [](auto change) {
    winsim::VirtualPrinterSetup s;
    s.with_queue = false;
    change(s);
    return s;
  };
  const Case cases[] = {
      {"port without queue", setup([](auto&) {}), true, 12, {}},
      {"no port at all", setup([](auto& s) { s.with_port = false; }), true, 12, {}},
      {"the printer queue still on it", setup([](auto& s) { s.with_queue = true; }), false, 12,
       {FailureLine(kFixedQueueStillUsesPortStep, 170)}},
      {"another queue on it", setup([](auto& s) { s.other_queue_uses_port = true; }), false, 10,
       {FailureLine(kUnexpectedQueueUsesPortStep, 170)}},
      {"served by another monitor", setup([](auto& s) { s.port_monitor = L"Local Port"; }), false, 10,
       {FailureLine(kFixedPortMonitorMismatchStep, 13)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_machine();
    install(c.setup);
    EXPECT_EQ(ops().DeletePrinterPort(), c.removable);
    EXPECT_EQ(ops().LastFailureCode(), c.code);
    EXPECT_EQ(lines(), c.lines);
  }
}

// The consumer listing calls EnumPrintersW for a size and then for data, and the port check calls
// EnumPortsW the same way. Each of the four calls is broken in turn and must give code 11 and its
// own step line.
TEST_F(PrinterPortRemovalTest, FailedListingsGiveEleven) {
  struct Case {
    const char* function;
    uint64_t nth;
    bool with_queue;  // the listing's second call needs something to list
    std::wstring line;
  };
  const Case cases[] = {
      {"EnumPrintersW", 1, false, FailureLine(kPortConsumersSizeStep, 5)},
      {"EnumPrintersW", 2, true, FailureLine(kPortConsumersStep, 5)},
      {"EnumPortsW", 1, false, FailureLine(kPortContractSizeStep, 5)},
      {"EnumPortsW", 2, false, FailureLine(kPortContractStep, 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.function) + " " + std::to_string(c.nth));
    fresh_machine();
    winsim::VirtualPrinterSetup setup;
    setup.with_queue = c.with_queue;
    install(setup);
    // ERROR_ACCESS_DENIED is logged as 5 in every expected line.
    machine().faults().fail_nth(c.function, c.nth, ERROR_ACCESS_DENIED);
    EXPECT_FALSE(ops().DeletePrinterPort());
    EXPECT_EQ(ops().LastFailureCode(), 11);
    EXPECT_EQ(lines(), Lines{c.line});
  }
}

}  // namespace
}  // namespace virtual_printer
