// SID, ACL and security-descriptor functions, and the security of objects behind handles.
#include <windows.h>
#include <aclapi.h>

#include <cstring>

#include <winsim/api_call.h>
#include <winsim/security.h>

using winsim::ApiCall;
namespace security = winsim::security;

namespace {

const uint8_t* bytes(const void* p) { return static_cast<const uint8_t*>(p); }

DWORD sid_length(PSID sid) {
  return static_cast<DWORD>(security::valid_sid_length(bytes(sid), security::Bytes().max_size()));
}

uint32_t read32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Where a part of a descriptor (self-relative or absolute) starts; null when absent.
enum class Part { owner, group, sacl, dacl };
void* part_of(PSECURITY_DESCRIPTOR descriptor, Part part) {
  auto* p = static_cast<uint8_t*>(descriptor);
  WORD control;
  std::memcpy(&control, p + 2, 2);
  if (control & SE_SELF_RELATIVE) {
    size_t field = part == Part::owner ? 4 : part == Part::group ? 8 : part == Part::sacl ? 12 : 16;
    uint32_t offset = read32(p + field);
    return offset ? p + offset : nullptr;
  }
  auto* absolute = static_cast<SECURITY_DESCRIPTOR*>(descriptor);
  switch (part) {
    case Part::owner:
      return absolute->Owner;
    case Part::group:
      return absolute->Group;
    case Part::sacl:
      return absolute->Sacl;
    case Part::dacl:
      return absolute->Dacl;
  }
  return nullptr;
}

bool valid_descriptor(PSECURITY_DESCRIPTOR descriptor) {
  if (descriptor == nullptr) return false;
  return security::parse_descriptor(descriptor).has_value();
}

struct WellKnown {
  WELL_KNOWN_SID_TYPE type;
  const wchar_t* sid;
};
constexpr WellKnown kWellKnown[] = {
    {WinNullSid, L"S-1-0-0"},
    {WinWorldSid, L"S-1-1-0"},
    {WinLocalSid, L"S-1-2-0"},
    {WinCreatorOwnerSid, L"S-1-3-0"},
    {WinCreatorGroupSid, L"S-1-3-1"},
    {WinNtAuthoritySid, L"S-1-5"},
    {WinInteractiveSid, L"S-1-5-4"},
    {WinServiceSid, L"S-1-5-6"},
    {WinAnonymousSid, L"S-1-5-7"},
    {WinSelfSid, L"S-1-5-10"},
    {WinAuthenticatedUserSid, L"S-1-5-11"},
    {WinLocalSystemSid, L"S-1-5-18"},
    {WinLocalServiceSid, L"S-1-5-19"},
    {WinNetworkServiceSid, L"S-1-5-20"},
    {WinBuiltinDomainSid, L"S-1-5-32"},
    {WinBuiltinAdministratorsSid, L"S-1-5-32-544"},
    {WinBuiltinUsersSid, L"S-1-5-32-545"},
    {WinBuiltinGuestsSid, L"S-1-5-32-546"},
    {WinBuiltinPowerUsersSid, L"S-1-5-32-547"},
};

}  // namespace

BOOL WINAPI IsValidSid(PSID sid) { return sid_length(sid) != 0 ? TRUE : FALSE; }

DWORD WINAPI GetLengthSid(PSID sid) {
  // Windows reads the count without checking anything.
  return 8 + 4 * static_cast<DWORD>(bytes(sid)[1]);
}

BOOL WINAPI EqualSid(PSID sid1, PSID sid2) {
  DWORD a = sid_length(sid1);
  DWORD b = sid_length(sid2);
  SetLastError(ERROR_SUCCESS);
  if (a == 0 || b == 0) return FALSE;
  return a == b && std::memcmp(sid1, sid2, a) == 0 ? TRUE : FALSE;
}

BOOL WINAPI CopySid(DWORD destination_length, PSID destination, PSID source) {
  ApiCall call("CopySid");
  if (call.blocked()) return call.fail(FALSE);
  DWORD length = sid_length(source);
  if (length == 0) return call.fail(FALSE, ERROR_INVALID_SID);
  if (destination == nullptr || destination_length < length) return call.fail(FALSE, ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(destination, source, length);
  return TRUE;
}

BOOL WINAPI CreateWellKnownSid(WELL_KNOWN_SID_TYPE type, PSID domain_sid, PSID sid, DWORD* sid_size) {
  ApiCall call("CreateWellKnownSid");
  if (call.blocked()) return call.fail(FALSE);
  if (sid_size == nullptr) return call.fail(FALSE, ERROR_INVALID_PARAMETER);
  const wchar_t* text = nullptr;
  for (const WellKnown& w : kWellKnown)
    if (w.type == type) text = w.sid;
  if (text == nullptr) return call.fail(FALSE, ERROR_INVALID_PARAMETER);
  security::Bytes made = security::sid(text);
  if (sid == nullptr || *sid_size < made.size()) {
    *sid_size = static_cast<DWORD>(made.size());
    return call.fail(FALSE, ERROR_INSUFFICIENT_BUFFER);
  }
  std::memcpy(sid, made.data(), made.size());
  *sid_size = static_cast<DWORD>(made.size());
  return TRUE;
}

BOOL WINAPI IsValidSecurityDescriptor(PSECURITY_DESCRIPTOR descriptor) {
  return valid_descriptor(descriptor) ? TRUE : FALSE;
}

DWORD WINAPI GetSecurityDescriptorLength(PSECURITY_DESCRIPTOR descriptor) {
  auto d = security::parse_descriptor(descriptor);
  if (!d) return 0;
  return static_cast<DWORD>(security::to_self_relative(*d).size());
}

BOOL WINAPI GetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR descriptor, PSID* owner, LPBOOL defaulted) {
  ApiCall call("GetSecurityDescriptorOwner");
  if (call.blocked()) return call.fail(FALSE);
  if (owner == nullptr || defaulted == nullptr) return call.fail(FALSE, ERROR_INVALID_PARAMETER);
  if (!valid_descriptor(descriptor)) return call.fail(FALSE, ERROR_INVALID_SECURITY_DESCR);
  *owner = part_of(descriptor, Part::owner);
  *defaulted = (static_cast<SECURITY_DESCRIPTOR*>(descriptor)->Control & SE_OWNER_DEFAULTED) ? TRUE : FALSE;
  return TRUE;
}

BOOL WINAPI GetSecurityDescriptorGroup(PSECURITY_DESCRIPTOR descriptor, PSID* group, LPBOOL defaulted) {
  ApiCall call("GetSecurityDescriptorGroup");
  if (call.blocked()) return call.fail(FALSE);
  if (group == nullptr || defaulted == nullptr) return call.fail(FALSE, ERROR_INVALID_PARAMETER);
  if (!valid_descriptor(descriptor)) return call.fail(FALSE, ERROR_INVALID_SECURITY_DESCR);
  *group = part_of(descriptor, Part::group);
  *defaulted = (static_cast<SECURITY_DESCRIPTOR*>(descriptor)->Control & SE_GROUP_DEFAULTED) ? TRUE : FALSE;
  return TRUE;
}

BOOL WINAPI GetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR descriptor, LPBOOL present, PACL* dacl,
                                      LPBOOL defaulted) {
  ApiCall call("GetSecurityDescriptorDacl");
  if (call.blocked()) return call.fail(FALSE);
  if (present == nullptr || dacl == nullptr || defaulted == nullptr) return call.fail(FALSE, ERROR_INVALID_PARAMETER);
  if (!valid_descriptor(descriptor)) return call.fail(FALSE, ERROR_INVALID_SECURITY_DESCR);
  WORD control = static_cast<SECURITY_DESCRIPTOR*>(descriptor)->Control;
  *present = (control & SE_DACL_PRESENT) ? TRUE : FALSE;
  // Like Windows, the other two are written only for a present DACL.
  if (*present) {
    *dacl = static_cast<PACL>(part_of(descriptor, Part::dacl));
    *defaulted = (control & SE_DACL_DEFAULTED) ? TRUE : FALSE;
  }
  return TRUE;
}

BOOL WINAPI GetSecurityDescriptorControl(PSECURITY_DESCRIPTOR descriptor, PSECURITY_DESCRIPTOR_CONTROL control,
                                         LPDWORD revision) {
  ApiCall call("GetSecurityDescriptorControl");
  if (call.blocked()) return call.fail(FALSE);
  if (descriptor == nullptr || control == nullptr || revision == nullptr)
    return call.fail(FALSE, ERROR_INVALID_PARAMETER);
  auto* sd = static_cast<SECURITY_DESCRIPTOR*>(descriptor);
  *revision = sd->Revision;
  if (sd->Revision != SECURITY_DESCRIPTOR_REVISION) return call.fail(FALSE, 1305 /* ERROR_UNKNOWN_REVISION */);
  *control = sd->Control;
  return TRUE;
}

BOOL WINAPI IsValidAcl(PACL acl) { return security::valid_acl_length(bytes(acl), 65536) != 0 ? TRUE : FALSE; }

BOOL WINAPI GetAclInformation(PACL acl, LPVOID information, DWORD length, ACL_INFORMATION_CLASS klass) {
  ApiCall call("GetAclInformation");
  if (call.blocked()) return call.fail(FALSE);
  if (acl == nullptr || information == nullptr) return call.fail(FALSE, ERROR_INVALID_PARAMETER);
  if (security::valid_acl_length(bytes(acl), 65536) == 0) return call.fail(FALSE, ERROR_INVALID_ACL);
  if (klass == AclRevisionInformation) {
    if (length < sizeof(ACL_REVISION_INFORMATION)) return call.fail(FALSE, ERROR_INSUFFICIENT_BUFFER);
    static_cast<ACL_REVISION_INFORMATION*>(information)->AclRevision = acl->AclRevision;
    return TRUE;
  }
  if (klass != AclSizeInformation) return call.fail(FALSE, ERROR_INVALID_PARAMETER);
  if (length < sizeof(ACL_SIZE_INFORMATION)) return call.fail(FALSE, ERROR_INSUFFICIENT_BUFFER);
  DWORD used = sizeof(ACL);
  const uint8_t* at = bytes(acl) + sizeof(ACL);
  for (WORD k = 0; k < acl->AceCount; ++k) {
    WORD size = reinterpret_cast<const ACE_HEADER*>(at)->AceSize;
    used += size;
    at += size;
  }
  auto* info = static_cast<ACL_SIZE_INFORMATION*>(information);
  info->AceCount = acl->AceCount;
  info->AclBytesInUse = used;
  info->AclBytesFree = acl->AclSize - used;
  return TRUE;
}

BOOL WINAPI GetAce(PACL acl, DWORD index, LPVOID* ace) {
  ApiCall call("GetAce");
  if (call.blocked()) return call.fail(FALSE);
  if (acl == nullptr || ace == nullptr || security::valid_acl_length(bytes(acl), 65536) == 0)
    return call.fail(FALSE, ERROR_INVALID_PARAMETER);
  if (index >= acl->AceCount) return call.fail(FALSE, ERROR_INVALID_PARAMETER);
  auto* at = reinterpret_cast<uint8_t*>(acl) + sizeof(ACL);
  for (DWORD k = 0; k < index; ++k) at += reinterpret_cast<ACE_HEADER*>(at)->AceSize;
  *ace = at;
  return TRUE;
}

namespace {

// The object behind a handle of the calling process, with the access the handle grants.
struct Target {
  std::vector<uint8_t>* descriptor = nullptr;
  ACCESS_MASK access = 0;
  DWORD error = ERROR_SUCCESS;
};

Target find_target(ApiCall& call, HANDLE handle, SE_OBJECT_TYPE type) {
  Target t;
  if (type != SE_FILE_OBJECT && type != SE_KERNEL_OBJECT) {
    t.error = ERROR_INVALID_PARAMETER;
    return t;
  }
  const winsim::HandleTable::Entry* entry = call.process().handles.find(handle);
  if (entry == nullptr || !entry->object) {
    t.error = ERROR_INVALID_HANDLE;
    return t;
  }
  t.descriptor = entry->object->security_descriptor();
  t.access = entry->access;
  if (t.descriptor == nullptr) t.error = ERROR_NO_SECURITY_ON_OBJECT;
  return t;
}

}  // namespace

DWORD WINAPI GetSecurityInfo(HANDLE handle, SE_OBJECT_TYPE type, SECURITY_INFORMATION information, PSID* owner,
                             PSID* group, PACL* dacl, PACL* sacl, PSECURITY_DESCRIPTOR* descriptor) {
  ApiCall call("GetSecurityInfo");
  if (call.blocked()) return static_cast<DWORD>(call.blocked_status());
  auto status = [&](DWORD code) { return static_cast<DWORD>(call.status(static_cast<LSTATUS>(code))); };
  if (descriptor == nullptr && (owner || group || dacl || sacl)) return status(ERROR_INVALID_PARAMETER);
  Target t = find_target(call, handle, type);
  if (t.error != ERROR_SUCCESS) return status(t.error);
  constexpr SECURITY_INFORMATION kReadable =
      OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION | LABEL_SECURITY_INFORMATION;
  if ((information & kReadable) && !(t.access & READ_CONTROL)) return status(ERROR_ACCESS_DENIED);
  if ((information & SACL_SECURITY_INFORMATION) && !(t.access & ACCESS_SYSTEM_SECURITY))
    return status(ERROR_PRIVILEGE_NOT_HELD);
  auto whole = security::parse_descriptor(t.descriptor->data(), t.descriptor->size());
  if (!whole) return status(ERROR_INVALID_SECURITY_DESCR);

  security::Descriptor out;
  if (information & OWNER_SECURITY_INFORMATION) out.owner = whole->owner;
  if (information & GROUP_SECURITY_INFORMATION) out.group = whole->group;
  if (information & DACL_SECURITY_INFORMATION) {
    out.dacl_present = whole->dacl_present;
    out.dacl = whole->dacl;
    out.control |= whole->control & (SE_DACL_PROTECTED | SE_DACL_AUTO_INHERITED | SE_DACL_AUTO_INHERIT_REQ |
                                     SE_DACL_DEFAULTED);
  }
  if (information & SACL_SECURITY_INFORMATION) {
    out.sacl_present = whole->sacl_present;
    out.sacl = whole->sacl;
    out.control |= whole->control & (SE_SACL_PROTECTED | SE_SACL_AUTO_INHERITED | SE_SACL_AUTO_INHERIT_REQ |
                                     SE_SACL_DEFAULTED);
  }
  security::Bytes made = security::to_self_relative(out);
  void* block = ::LocalAlloc(LMEM_FIXED, made.size());
  if (block == nullptr) return status(ERROR_NOT_ENOUGH_MEMORY);
  std::memcpy(block, made.data(), made.size());
  if (owner) *owner = (information & OWNER_SECURITY_INFORMATION) ? part_of(block, Part::owner) : nullptr;
  if (group) *group = (information & GROUP_SECURITY_INFORMATION) ? part_of(block, Part::group) : nullptr;
  if (dacl)
    *dacl = (information & DACL_SECURITY_INFORMATION) ? static_cast<PACL>(part_of(block, Part::dacl)) : nullptr;
  if (sacl)
    *sacl = (information & SACL_SECURITY_INFORMATION) ? static_cast<PACL>(part_of(block, Part::sacl)) : nullptr;
  if (descriptor) {
    *descriptor = block;
  } else {
    ::LocalFree(block);
  }
  return ERROR_SUCCESS;
}

DWORD WINAPI SetSecurityInfo(HANDLE handle, SE_OBJECT_TYPE type, SECURITY_INFORMATION information, PSID owner,
                             PSID group, PACL dacl, PACL sacl) {
  ApiCall call("SetSecurityInfo");
  if (call.blocked()) return static_cast<DWORD>(call.blocked_status());
  auto status = [&](DWORD code) { return static_cast<DWORD>(call.status(static_cast<LSTATUS>(code))); };
  Target t = find_target(call, handle, type);
  if (t.error != ERROR_SUCCESS) return status(t.error);
  bool sets_owner = (information & (OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION)) != 0;
  if (sets_owner && !(t.access & WRITE_OWNER)) return status(ERROR_ACCESS_DENIED);
  if ((information & DACL_SECURITY_INFORMATION) && !(t.access & WRITE_DAC)) return status(ERROR_ACCESS_DENIED);
  if ((information & SACL_SECURITY_INFORMATION) && !(t.access & ACCESS_SYSTEM_SECURITY))
    return status(ERROR_PRIVILEGE_NOT_HELD);
  auto d = security::parse_descriptor(t.descriptor->data(), t.descriptor->size());
  if (!d) return status(ERROR_INVALID_SECURITY_DESCR);

  if (information & OWNER_SECURITY_INFORMATION) {
    if (sid_length(owner) == 0) return status(ERROR_INVALID_PARAMETER);
    security::Bytes wanted(bytes(owner), bytes(owner) + sid_length(owner));
    // Without the restore privilege a process may only name itself or a group it owns with.
    const winsim::Process& caller = call.process();
    bool allowed = security::is_elevated(caller) || security::sid_from_string(caller.user_sid) == wanted;
    if (!allowed) return status(ERROR_INVALID_OWNER);
    d->owner = wanted;
  }
  if (information & GROUP_SECURITY_INFORMATION) {
    if (sid_length(group) == 0) return status(ERROR_INVALID_PARAMETER);
    d->group.assign(bytes(group), bytes(group) + sid_length(group));
  }
  if (information & DACL_SECURITY_INFORMATION) {
    d->dacl_present = true;
    if (dacl == nullptr) {
      d->dacl.clear();
    } else {
      size_t length = security::valid_acl_length(bytes(dacl), 65536);
      if (length == 0) return status(ERROR_INVALID_ACL);
      d->dacl.assign(bytes(dacl), bytes(dacl) + length);
    }
    if (information & PROTECTED_DACL_SECURITY_INFORMATION) d->control |= SE_DACL_PROTECTED;
    if (information & UNPROTECTED_DACL_SECURITY_INFORMATION) d->control &= ~SE_DACL_PROTECTED;
  }
  if (information & SACL_SECURITY_INFORMATION) {
    d->sacl_present = true;
    if (sacl == nullptr) {
      d->sacl.clear();
    } else {
      size_t length = security::valid_acl_length(bytes(sacl), 65536);
      if (length == 0) return status(ERROR_INVALID_ACL);
      d->sacl.assign(bytes(sacl), bytes(sacl) + length);
    }
    if (information & PROTECTED_SACL_SECURITY_INFORMATION) d->control |= SE_SACL_PROTECTED;
    if (information & UNPROTECTED_SACL_SECURITY_INFORMATION) d->control &= ~SE_SACL_PROTECTED;
  }
  *t.descriptor = security::to_self_relative(*d);
  return ERROR_SUCCESS;
}
