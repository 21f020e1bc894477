// A simulated machine with the virtual printer installed, the operations under test, and
// the failure lines they leave.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include <winsim/filesystem.h>
#include <winsim/machine.h>
#include <winsim/registry.h>
#include <winsim/virtual_printer_setup.h>

#include "virtual_printer/windows_cleanup_operations.h"

using Lines = std::vector<std::wstring>;

inline constexpr wchar_t kTarget[] = L"C:\\Program Files\\ZELT";
inline constexpr wchar_t kSystem32[] = L"C:\\Windows\\System32";
inline constexpr wchar_t kOwnerKey[] = L"HKLM\\SOFTWARE\\ZELT\\VirtualPrinter";
inline constexpr wchar_t kRunKey[] = L"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr wchar_t kMonitorKey[] = L"HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\ZELT Port Monitor";

// The debugger text of one reported failure.
inline std::wstring FailureLine(const std::wstring& step, DWORD error) {
  return L"[ZELTVirtualPrinterCleanup] " + step + L" failed, error=" + std::to_wstring(error);
}

class CleanupOpsTest : public ::testing::Test {
 public:  // for the builders of the case tables
  winsim::Machine& machine() { return *machine_; }
  winsim::FileSystem& fs() { return winsim::file_system(*machine_); }
  winsim::Registry& registry() { return machine_->component<winsim::Registry>(); }
  virtual_printer::WindowsCleanupOperations& ops() { return *ops_; }

  // A new machine and a new operations object; only one machine exists at a time.
  void fresh_machine() {
    ops_.reset();
    machine_.reset();
    machine_ = std::make_unique<winsim::Machine>();
    ops_ = std::make_unique<virtual_printer::WindowsCleanupOperations>();
  }
  void install(const winsim::VirtualPrinterSetup& setup = {}) { winsim::install_virtual_printer(*machine_, setup); }
  // The failure lines so far, in order.
  const Lines& lines() { return machine_->debug_output(); }
  size_t open_handles() { return machine_->current_process().handles.size(); }
  bool exists(const std::wstring& path) { return fs().exists(path); }

 protected:
  std::unique_ptr<winsim::Machine> machine_ = std::make_unique<winsim::Machine>();
  std::unique_ptr<virtual_printer::WindowsCleanupOperations> ops_ =
      std::make_unique<virtual_printer::WindowsCleanupOperations>();
};
