// SDDL conversions of SIDs and security descriptors; results are LocalAlloc'ed.
#include <windows.h>
#include <sddl.h>

#include <cstring>

#include <winsim/api_call.h>
#include <winsim/security.h>

using winsim::ApiCall;
namespace security = winsim::security;

namespace {
constexpr DWORD kUnknownRevision = 1305;  // ERROR_UNKNOWN_REVISION

void* local_copy(const void* data, size_t size) {
  void* block = ::LocalAlloc(LMEM_FIXED, size);
  if (block) std::memcpy(block, data, size);
  return block;
}

LPWSTR local_text(const std::wstring& text) {
  return static_cast<LPWSTR>(local_copy(text.c_str(), (text.size() + 1) * sizeof(wchar_t)));
}
}  // namespace

BOOL WINAPI ConvertStringSidToSidW(LPCWSTR string_sid, PSID* sid) {
  ApiCall call("ConvertStringSidToSidW", string_sid);
  if (call.blocked()) return call.fail(FALSE);
  if (string_sid == nullptr || sid == nullptr) return call.fail(FALSE, ERROR_INVALID_PARAMETER);
  auto made = security::sid_from_string(string_sid);
  if (!made) return call.fail(FALSE, ERROR_INVALID_SID);
  *sid = local_copy(made->data(), made->size());
  if (*sid == nullptr) return call.fail(FALSE, ERROR_NOT_ENOUGH_MEMORY);
  return TRUE;
}

BOOL WINAPI ConvertSidToStringSidW(PSID sid, LPWSTR* string_sid) {
  ApiCall call("ConvertSidToStringSidW");
  if (call.blocked()) return call.fail(FALSE);
  if (sid == nullptr || string_sid == nullptr) return call.fail(FALSE, ERROR_INVALID_PARAMETER);
  if (!IsValidSid(sid)) return call.fail(FALSE, ERROR_INVALID_SID);
  *string_sid = local_text(security::sid_to_string(static_cast<const uint8_t*>(sid)));
  if (*string_sid == nullptr) return call.fail(FALSE, ERROR_NOT_ENOUGH_MEMORY);
  return TRUE;
}

BOOL WINAPI ConvertStringSecurityDescriptorToSecurityDescriptorW(LPCWSTR string_descriptor, DWORD revision,
                                                                 PSECURITY_DESCRIPTOR* descriptor,
                                                                 PULONG descriptor_size) {
  ApiCall call("ConvertStringSecurityDescriptorToSecurityDescriptorW", string_descriptor);
  if (call.blocked()) return call.fail(FALSE);
  if (string_descriptor == nullptr || descriptor == nullptr) return call.fail(FALSE, ERROR_INVALID_PARAMETER);
  if (revision != SDDL_REVISION_1) return call.fail(FALSE, kUnknownRevision);
  DWORD error = ERROR_INVALID_PARAMETER;
  auto made = security::from_sddl(string_descriptor, &error);
  if (!made) return call.fail(FALSE, error);
  *descriptor = local_copy(made->data(), made->size());
  if (*descriptor == nullptr) return call.fail(FALSE, ERROR_NOT_ENOUGH_MEMORY);
  if (descriptor_size) *descriptor_size = static_cast<ULONG>(made->size());
  return TRUE;
}

BOOL WINAPI ConvertSecurityDescriptorToStringSecurityDescriptorW(PSECURITY_DESCRIPTOR descriptor, DWORD revision,
                                                                 SECURITY_INFORMATION information,
                                                                 LPWSTR* string_descriptor, PULONG string_length) {
  ApiCall call("ConvertSecurityDescriptorToStringSecurityDescriptorW");
  if (call.blocked()) return call.fail(FALSE);
  if (descriptor == nullptr || string_descriptor == nullptr) return call.fail(FALSE, ERROR_INVALID_PARAMETER);
  if (revision != SDDL_REVISION_1) return call.fail(FALSE, kUnknownRevision);
  auto d = security::parse_descriptor(descriptor);
  if (!d) return call.fail(FALSE, ERROR_INVALID_SECURITY_DESCR);
  std::wstring text = security::to_sddl(*d, information);
  *string_descriptor = local_text(text);
  if (*string_descriptor == nullptr) return call.fail(FALSE, ERROR_NOT_ENOUGH_MEMORY);
  if (string_length) *string_length = static_cast<ULONG>(text.size() + 1);
  return TRUE;
}
