// Proof that the helper was started from a trustworthy place and was given a real, local,
// plainly spelled target directory. The record keeps open what it checked, so nothing it
// proved can be renamed or replaced by a link while the process runs.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "helper_mode.h"
#include "package_directory.h"
#include "reporting.h"
#include "scoped_handle.h"

namespace virtual_printer {

inline constexpr wchar_t kHelperProgramFileName[] = L"zeltvpcleanup.exe";
inline constexpr wchar_t kBootstrapProgramFileName[] = L"zeltvpbootstrap.exe";

// Owned by the entry for the whole process; its handles close only when it is destroyed.
struct StagedInvocation {
  DWORD valid = 0;  // 1 after success
  std::wstring validated_target_path;
  PackageDirectory program_directory;
  PackageDirectory target_directory;
  ScopedHandle executable;
  ScopedHandle launch_payload;      // modes 5 to 8
  DWORD payload_signature_verdict = 0;
};

// Validates the invocation of `mode` from `program_directory` with `target_argument` and
// fills `invocation`. Each failure is reported once with its own step name; there is no
// partial success.
bool ValidateStagedInvocation(HelperMode mode, std::wstring_view program_directory, std::wstring_view target_argument,
                              const FailureReporter& report, const InfoLogger& info, StagedInvocation& invocation);

}  // namespace virtual_printer
