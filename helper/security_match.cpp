#include "security_match.h"

#include <sddl.h>

#include <cstring>
#include <string>

#include "local_memory.h"

namespace virtual_printer {

bool SecurityMatchesSddl(HANDLE handle, SE_OBJECT_TYPE type, std::wstring_view sddl) {
  const std::wstring text(sddl);
  ScopedLocalMemory expected;
  PSECURITY_DESCRIPTOR expected_descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1, &expected_descriptor,
                                                            nullptr))
    return false;
  expected.reset(expected_descriptor);

  PSID expected_owner = nullptr;
  PACL expected_dacl = nullptr;
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  if (!GetSecurityDescriptorOwner(expected_descriptor, &expected_owner, &defaulted) ||
      !GetSecurityDescriptorDacl(expected_descriptor, &present, &expected_dacl, &defaulted) ||
      expected_owner == nullptr || !present || expected_dacl == nullptr) {
    SetLastError(ERROR_INVALID_SECURITY_DESCR);
    return false;
  }

  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR actual_descriptor = nullptr;
  const DWORD error = GetSecurityInfo(handle, type, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                                      nullptr, &dacl, nullptr, &actual_descriptor);
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return false;
  }
  ScopedLocalMemory actual(actual_descriptor);

  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  const bool matches = owner != nullptr && dacl != nullptr && EqualSid(owner, expected_owner) &&
                       GetSecurityDescriptorControl(actual_descriptor, &control, &revision) &&
                       (control & SE_DACL_PROTECTED) != 0 && dacl->AclSize == expected_dacl->AclSize &&
                       std::memcmp(dacl, expected_dacl, dacl->AclSize) == 0;
  if (!matches) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  return true;
}

}  // namespace virtual_printer
