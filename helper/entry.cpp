// The process entry: command line, invocation check, opening line, the mode, closing line.
#include "helper_entry.h"

#include <shellapi.h>

#include <string>
#include <vector>

#include "cleanup_log.h"
#include "command_grammar.h"
#include "helper_mode.h"
#include "module_path.h"
#include "owner_mutation_lock.h"
#include "reporting.h"
#include "staged_invocation.h"
#include "virtual_printer/virtual_printer_only_mode.h"
#include "virtual_printer/windows_cleanup_operations.h"

namespace virtual_printer {

namespace {

constexpr wchar_t kCommandLineStep[] = L"CommandLineToArgvW";
constexpr wchar_t kModulePathStep[] = L"GetModuleFileNameW";
constexpr wchar_t kInvalidInvocationStep[] = L"InvalidPackageStagedHelperInvocation";
constexpr wchar_t kOwnerlessArgumentsStep[] = L"InvalidOwnerlessRecoveryArguments";
constexpr wchar_t kSessionStep[] = L"CurrentProcessSessionId";
constexpr wchar_t kModeUnavailableStep[] = L"HelperModeUnavailable";
// Mode 12's target is not written to the log.
constexpr wchar_t kMaskedTargetDirectory[] = L"******";

constexpr int kExitFailed = 1;
constexpr int kExitDeferred = 2;
constexpr int kExitLockFailed = 11;
constexpr DWORD kInvalidSessionId = 0xFFFFFFFF;

// The argument vector CommandLineToArgvW allocates, released with LocalFree.
class ArgumentVector {
 public:
  ArgumentVector(LPWSTR* arguments, int count) : arguments_(arguments), count_(count) {}
  ~ArgumentVector() {
    if (arguments_ != nullptr) LocalFree(arguments_);
  }
  ArgumentVector(const ArgumentVector&) = delete;
  ArgumentVector& operator=(const ArgumentVector&) = delete;

  bool valid() const { return arguments_ != nullptr; }
  int count() const { return count_; }
  // Every argument after the program name.
  std::vector<std::wstring> WithoutProgramName() const {
    std::vector<std::wstring> out;
    for (int i = 1; i < count_; ++i) out.emplace_back(arguments_[i]);
    return out;
  }

 private:
  LPWSTR* arguments_;
  int count_;
};

// What a mode ends with: its exit code, and whether the closing result line is written.
struct ModeOutcome {
  int exit_code = kExitFailed;
  bool closing_line = true;
};

ModeOutcome ModeUnavailable(const FailureReporter& report) {
  report(kModeUnavailableStep, ERROR_NOT_SUPPORTED);
  return {kExitFailed, true};
}

ModeOutcome RunMode(HelperMode mode, const std::vector<std::wstring>& arguments, const std::wstring& target_directory,
                    WindowsCleanupOperations& operations, const FailureReporter& report, const InfoLogger& info) {
  switch (mode) {
    case HelperMode::VirtualPrinterOnly:
    case HelperMode::PrepareVirtualPrinter: {
      // The whole mode runs under the owner-mutation lock.
      ModeOutcome outcome;
      const bool held = WithOwnerMutationLock(
          [&] {
            if (mode == HelperMode::VirtualPrinterOnly)
              outcome = {RunVirtualPrinterOnlyMode(arguments, operations), true};
            else
              outcome = ModeUnavailable(report);
            return true;
          },
          report);
      if (!held) return {kExitLockFailed, true};
      return outcome;
    }
    case HelperMode::VerifyReusableVirtualPrinter:
      return ModeUnavailable(report);
    case HelperMode::RecoverOwnerlessLegacy:
      if (arguments.size() != 2 || arguments[0] != HelperModeSwitch(HelperMode::RecoverOwnerlessLegacy)) {
        report(kOwnerlessArgumentsStep, ERROR_INVALID_PARAMETER);
        return {kExitFailed, true};
      }
      return ModeUnavailable(report);
    case HelperMode::LaunchTrayAsUser:
    case HelperMode::LaunchTrayViaExplorerShell:
    case HelperMode::LaunchZeltAsUser:
    case HelperMode::LaunchZeltViaExplorerShell:
    case HelperMode::PrepareZeltUserData:
    case HelperMode::DisableAutoUpdatesAsUser:
    case HelperMode::ClearUpdateReminderAsUser: {
      DWORD session_id = kInvalidSessionId;
      if (!ProcessIdToSessionId(GetCurrentProcessId(), &session_id) || session_id == kInvalidSessionId) {
        DWORD error = GetLastError();
        // A session of -1 comes with no error of its own.
        if (error == ERROR_SUCCESS) error = ERROR_INVALID_PARAMETER;
        report(kSessionStep, error);
        const bool launches_editor = mode == HelperMode::LaunchZeltAsUser || mode == HelperMode::LaunchZeltViaExplorerShell;
        return {launches_editor ? kExitDeferred : kExitFailed, false};
      }
      return ModeUnavailable(report);
    }
    case HelperMode::RemoveWindowsOcrForInstall:
      return ModeUnavailable(report);
    case HelperMode::FullUninstall:
    case HelperMode::Invalid:
      break;
  }
  // Validation admits no other mode.
  report(kInvalidInvocationStep, ERROR_INVALID_PARAMETER);
  return {kExitFailed, true};
}

int RunHelper() {
  // Owned for the whole process: the cleanup steps share its state.
  WindowsCleanupOperations operations(WindowsCleanupOperations::kStillPresentFailureCode);
  const FailureReporter report = CleanupLogFailureReporter();
  const InfoLogger info = CleanupLogInfoLogger();

  int count = 0;
  LPWSTR* split = CommandLineToArgvW(GetCommandLineW(), &count);
  ArgumentVector argv(split, count);
  if (!argv.valid() || argv.count() < 1) {
    const DWORD error = argv.valid() ? ERROR_SUCCESS : GetLastError();
    report(kCommandLineStep, error != ERROR_SUCCESS ? error : ERROR_INVALID_PARAMETER);
    return kExitFailed;
  }
  std::vector<std::wstring> arguments = argv.WithoutProgramName();

  std::wstring module_path;
  DWORD error = ERROR_SUCCESS;
  if (!QueryModuleFileName(module_path, error)) {
    report(kModulePathStep, error);
    return kExitFailed;
  }
  const std::wstring program_directory(ParentDirectory(module_path));
  if (program_directory.empty()) return kExitFailed;

  const HelperMode mode = ParseHelperMode(arguments);
  if (mode == HelperMode::Invalid) {
    report(kInvalidInvocationStep, ERROR_INVALID_PARAMETER);
    return kExitFailed;
  }

  // Lives until the process ends: its handles keep what it proved in place.
  StagedInvocation invocation;
  if (!ValidateStagedInvocation(mode, program_directory, arguments[1], report, info, invocation)) {
    report(kInvalidInvocationStep, ERROR_INVALID_PARAMETER);
    return kExitFailed;
  }
  arguments[1] = invocation.validated_target_path;
  const std::wstring& target_directory = arguments[1];

  std::wstring opening = L"Mode=";
  opening += HelperModeName(mode);
  opening += L" TargetDirectory=\"";
  opening += mode == HelperMode::RemoveWindowsOcrForInstall ? std::wstring(kMaskedTargetDirectory) : target_directory;
  opening += L"\"";
  info(opening);

  const ModeOutcome outcome = RunMode(mode, arguments, target_directory, operations, report, info);
  return outcome.closing_line ? ReportExitCode(outcome.exit_code) : outcome.exit_code;
}

}  // namespace

int ReportExitCode(int code) {
  std::wstring line = L"ExitCode=";
  line += std::to_wstring(code);
  line += L" LogPath=\"";
  line += CleanupLogPath();
  line += L"\"";
  AppendLogLine(line);
  return code;
}

}  // namespace virtual_printer

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous_instance, LPWSTR command_line, int show) {
  // The whole command line, program name included, is read from the process itself.
  return virtual_printer::RunHelper();
}
