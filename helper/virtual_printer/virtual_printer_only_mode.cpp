#include "virtual_printer/virtual_printer_only_mode.h"

#include "command_grammar.h"
#include "helper_mode.h"
#include "virtual_printer/cleanup_flow.h"

namespace virtual_printer {

int32_t RunVirtualPrinterOnlyMode(const std::vector<std::wstring>& arguments, CleanupOperations& operations) {
  if (arguments.size() != 2 || arguments[0] != HelperModeSwitch(HelperMode::VirtualPrinterOnly)) {
    operations.ReportFailure(kInvalidVirtualPrinterCleanupArgumentsStep, ERROR_INVALID_PARAMETER);
    return kInvalidModeArgumentsCode;
  }
  return RunCleanupFlow(arguments[1], operations);
}

}  // namespace virtual_printer
