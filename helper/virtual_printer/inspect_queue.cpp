#include "virtual_printer/inspect_queue.h"

#include <winspool.h>

#include <string>
#include <vector>

#include "virtual_printer/contract.h"
#include "virtual_printer/inspect_names.h"
#include "virtual_printer/inspect_scopes.h"

namespace virtual_printer {

Inspection InspectQueueOnHandle(HANDLE printer, const FailureReporter& report) {
  DWORD needed = 0;
  if (!GetPrinterW(printer, 2, nullptr, 0, &needed)) {
    const DWORD error = GetLastError();
    if (error != ERROR_INSUFFICIENT_BUFFER) {
      report(kQueueContractSizeStep, error);
      return Inspection::kFailed;
    }
  }
  if (needed == 0) {
    report(kQueueContractSizeStep, ERROR_INVALID_DATA);
    return Inspection::kFailed;
  }
  std::vector<BYTE> buffer(needed, 0);
  if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) {
    report(kQueueContractStep, GetLastError());
    return Inspection::kFailed;
  }
  const auto& info = *reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  const bool conforming = NamesEqual(info.pPrinterName, kPrinterQueueName) &&
                          NamesEqual(info.pDriverName, kPrinterDriverName) &&
                          NamesEqual(info.pPortName, kPortName) &&
                          (info.Attributes & (PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_NETWORK)) == 0;
  return conforming ? Inspection::kConforming : Inspection::kMismatch;
}

Inspection InspectQueue(const FailureReporter& report) {
  std::wstring name(kPrinterQueueName);
  ScopedPrinterHandle printer;
  if (!OpenPrinterW(name.data(), printer.receive(), nullptr)) {
    const DWORD error = GetLastError();
    if (error == ERROR_INVALID_PRINTER_NAME || error == ERROR_FILE_NOT_FOUND) return Inspection::kAbsent;
    report(kOpenQueueContractStep, error);
    return Inspection::kFailed;
  }
  return InspectQueueOnHandle(printer.get(), report);
}

}  // namespace virtual_printer
