#include "staged_invocation.h"

#include "final_path.h"
#include "module_path.h"
#include "package_path.h"

namespace virtual_printer {

namespace {

constexpr wchar_t kModeStep[] = L"ValidatePackageStagedInvocationMode";
constexpr wchar_t kModulePathStep[] = L"GetPackageHelperModulePath";
constexpr wchar_t kHelperLocationStep[] = L"ValidatePackageHelperLocation";
constexpr wchar_t kInvocationTargetStep[] = L"ValidatePackageInvocationTarget";
constexpr DWORD kTrustedMakerSignature = 1;

bool IsLaunchMode(HelperMode mode) { return mode >= HelperMode::LaunchTrayAsUser && mode <= HelperMode::LaunchZeltViaExplorerShell; }

bool IsRunnableMode(HelperMode mode) {
  return mode >= HelperMode::VirtualPrinterOnly && mode <= HelperMode::RemoveWindowsOcrForInstall;
}

bool IsAcceptedProgramFileName(std::wstring_view name) {
  return PathTextsEqualIgnoringCase(name, kHelperProgramFileName) || PathTextsEqualIgnoringCase(name, kBootstrapProgramFileName);
}

}  // namespace

bool ValidateStagedInvocation(HelperMode mode, std::wstring_view program_directory, std::wstring_view target_argument,
                              const FailureReporter& report, const InfoLogger& info, StagedInvocation& invocation) {
  invocation = StagedInvocation{};
  if (!IsRunnableMode(mode)) {
    report(kModeStep, ERROR_INVALID_PARAMETER);
    return false;
  }

  std::wstring module_path;
  DWORD error = ERROR_SUCCESS;
  if (!QueryModuleFileName(module_path, error)) {
    report(kModulePathStep, error);
    return false;
  }
  if (!IsAcceptedProgramFileName(LastComponent(module_path)) ||
      !OpenPackageDirectory(program_directory, report, invocation.program_directory)) {
    report(kHelperLocationStep, ERROR_INVALID_NAME);
    return false;
  }
  // The directory the caller named must be the one the executable really runs from.
  std::wstring executable_directory;
  if (!NormalizePackagePath(ParentDirectory(module_path), executable_directory) ||
      !PathTextsEqualIgnoringCase(executable_directory, invocation.program_directory.path)) {
    report(kHelperLocationStep, ERROR_INVALID_NAME);
    return false;
  }

  // The executable file itself is pinned here together with the trust checks: opened so it
  // cannot be replaced, its final path checked, and the staging security of its directory
  // and file (or the maker's signature in their place) verified. Until those checks exist
  // `invocation.executable` stays empty.

  if (!OpenPackageDirectory(target_argument, report, invocation.target_directory)) return false;

  // The launch payload of modes 5 to 8 is opened and its publisher verified here with the
  // trust checks. Until then no payload is ever opened, so those modes are refused below.

  const bool payload_trusted = invocation.launch_payload.valid() && invocation.payload_signature_verdict == kTrustedMakerSignature;
  if (IsLaunchMode(mode) && !payload_trusted) {
    report(kInvocationTargetStep, ERROR_ACCESS_DENIED);
    return false;
  }
  invocation.validated_target_path = invocation.target_directory.path;
  invocation.valid = 1;
  return true;
}

}  // namespace virtual_printer
