// A simulated machine for the inspections, with the failure lines they report.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include <winsim/machine.h>
#include <winsim/virtual_printer_setup.h>

#include "cleanup_log.h"
#include "reporting.h"

using Lines = std::vector<std::wstring>;

inline constexpr wchar_t kTarget[] = L"C:\\Program Files\\ZELT";

// The debugger text of one reported failure.
inline std::wstring FailureLine(const std::wstring& step, DWORD error) {
  return L"[ZELTVirtualPrinterCleanup] " + step + L" failed, error=" + std::to_wstring(error);
}

class InspectionTest : public ::testing::Test {
 protected:
  winsim::Machine& machine() { return *machine_; }
  // Only one machine exists at a time: the old one goes first.
  void fresh_machine() {
    machine_.reset();
    machine_ = std::make_unique<winsim::Machine>();
  }
  // The machine's failure lines so far, in order.
  const Lines& lines() { return machine_->debug_output(); }
  virtual_printer::FailureReporter reporter() {
    return [](std::wstring_view step, DWORD error) { virtual_printer::ReportFailure(step, error); };
  }
  void install(const winsim::VirtualPrinterSetup& setup = {}) { winsim::install_virtual_printer(*machine_, setup); }
  size_t open_handles() { return machine_->current_process().handles.size(); }

  std::unique_ptr<winsim::Machine> machine_ = std::make_unique<winsim::Machine>();
};
