// A substitute for the cleanup operations: every call is written to one journal, in order,
// with the failure lines between them, and each operation answers from a script.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "virtual_printer/cleanup_operations.h"

using Journal = std::vector<std::wstring>;

// The journal entry of a failure line.
inline std::wstring Reported(std::wstring_view step, DWORD error) {
  // Formats a failure as "report <step> <error>"; for example step "X" with error 5 gives "report
  // X 5". It is pushed into the same journal as the call names, so a test can check where each
  // failure line falls among the operations.
  return L"report " + std::wstring(step) + L" " + std::to_wstring(error);
}

// Most overrides first push their name into the journal. The bool operations answer through
// Answer, and the others return the public fields below. ReportFailure pushes only its Reported
// line. LastFailureCode and DriverDeletionBlocked leave the journal untouched.
class ScriptedOperations final : public virtual_printer::CleanupOperations {
 public:
  // What the owner marker says.
  virtual_printer::OwnerState owner = virtual_printer::OwnerState::kOwnedOutsideWindowsInstaller;
  // Copied into ReadOwnerInstallPath's out-parameter on every call, whatever `owner` says.
  std::wstring owner_path = L"C:\\Program Files\\ZELT";
  virtual_printer::ContractInspection contract = virtual_printer::ContractInspection::kClean;
  // Returned as is by LastFailureCode; nothing in this class changes it, so tests set it directly.
  int32_t failure_code = 12;
  bool driver_blocked = false;
  // Returned by every RecoverOwnerlessLegacy call.
  int32_t recovery_answer = 11;

  // The answers of an operation's calls in order; once they run out it answers `true`.
  void Script(const std::wstring& operation, std::vector<bool> answers) { scripts_[operation] = std::move(answers); }
  // Every call of `operation` answers false.
  void FailAlways(const std::wstring& operation) { always_failing_[operation] = true; }

  Journal journal;
  // The directories the target-taking operations were given, and the identity comparison's pair.
  std::vector<std::wstring> targets;
  // Overwritten by each comparison, so it holds only the most recent pair.
  std::vector<std::wstring> compared;

  virtual_printer::OwnerState ReadOwnerInstallPath(std::wstring& path) override {
    Call(L"ReadOwnerInstallPath");
    path = owner_path;
    return owner;
  }
  bool PrepareSpoolerForCleanupInspection() override { return Answer(L"PrepareSpoolerForCleanupInspection"); }
  bool RestoreOriginalSpoolerState() override { return Answer(L"RestoreOriginalSpoolerState"); }
  virtual_printer::ContractInspection InspectCleanupContract(std::wstring_view target) override {
    Call(L"InspectCleanupContract", target);
    return contract;
  }
  bool TerminateOwnedTray(std::wstring_view target) override { return Answer(L"TerminateOwnedTray", target); }
  bool DeleteRunValue() override { return Answer(L"DeleteRunValue"); }
  bool DeletePrinterQueue() override { return Answer(L"DeletePrinterQueue"); }
  bool DeletePrinterPort() override { return Answer(L"DeletePrinterPort"); }
  bool DeletePrinterDriver() override { return Answer(L"DeletePrinterDriver"); }
  bool StopSpooler() override { return Answer(L"StopSpooler"); }
  bool DeletePortMonitor() override { return Answer(L"DeletePortMonitor"); }
  bool DeleteSystemDlls() override { return Answer(L"DeleteSystemDlls"); }
  bool StartSpooler() override { return Answer(L"StartSpooler"); }
  bool DeleteLocalPayload(std::wstring_view target) override { return Answer(L"DeleteLocalPayload", target); }
  bool DeleteOwnerMarker() override { return Answer(L"DeleteOwnerMarker"); }
  bool VerifyCleanupPostconditions(std::wstring_view target) override {
    return Answer(L"VerifyCleanupPostconditions", target);
  }
  int32_t RecoverOwnerlessLegacy(std::wstring_view target) override {
    Call(L"RecoverOwnerlessLegacy", target);
    return recovery_answer;
  }
  void WaitBeforeRetry() override { Call(L"WaitBeforeRetry"); }
  // No target is passed to Answer, so the two directories land in `compared` and never in
  // `targets`.
  bool CompareDirectoryIdentity(std::wstring_view first, std::wstring_view second) override {
    compared = {std::wstring(first), std::wstring(second)};
    return Answer(L"CompareDirectoryIdentity");
  }
  void ReportFailure(std::wstring_view step, DWORD error) override { journal.push_back(Reported(step, error)); }
  int32_t LastFailureCode() const override { return failure_code; }
  bool DriverDeletionBlocked() const override { return driver_blocked; }

 private:
  // An empty target, the default, adds nothing to `targets`.
  void Call(const std::wstring& operation, std::wstring_view target = {}) {
    journal.push_back(operation);
    if (!target.empty()) targets.emplace_back(target);
  }
  // The always-failing check comes before the counter, so calls under FailAlways do not advance
  // the script. With Script("StopSpooler", {false, true}), the first call answers false and the
  // second true. The third and later calls answer true because the index reaches the script's
  // size. An unscripted operation always answers true.
  bool Answer(const std::wstring& operation, std::wstring_view target = {}) {
    Call(operation, target);
    if (always_failing_.count(operation) != 0) return false;
    // operator[] starts a new operation's count at 0, so the first call reads script index 0.
    const size_t call = calls_[operation]++;
    const auto script = scripts_.find(operation);
    return script == scripts_.end() || call >= script->second.size() || script->second[call];
  }

  // Script replaces an operation's answers but does not reset calls_. After two calls, scripting
  // {false} still answers true, because index 2 is past the script's size of 1.
  std::map<std::wstring, std::vector<bool>> scripts_;
  std::map<std::wstring, bool> always_failing_;
  std::map<std::wstring, size_t> calls_;
};
