#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>
#include <sddl.h>

#include "sandbox.h"

namespace {

// A descriptor converted from SDDL, freed with LocalFree.
class Converted {
 public:
  explicit Converted(const wchar_t* sddl) {
    ok_ = ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &sd_, &size_) != FALSE;
    error_ = ok_ ? 0 : GetLastError();
  }
  ~Converted() { LocalFree(sd_); }
  Converted(const Converted&) = delete;
  Converted& operator=(const Converted&) = delete;
  bool ok() const { return ok_; }
  DWORD error() const { return error_; }
  PSECURITY_DESCRIPTOR get() const { return sd_; }
  ULONG size() const { return size_; }

 private:
  PSECURITY_DESCRIPTOR sd_ = nullptr;
  ULONG size_ = 0;
  bool ok_ = false;
  DWORD error_ = 0;
};

std::vector<BYTE> acl_bytes(PACL acl) {
  const BYTE* p = reinterpret_cast<const BYTE*>(acl);
  return std::vector<BYTE>(p, p + acl->AclSize);
}

std::wstring sid_text(PSID sid) {
  LPWSTR text = nullptr;
  if (!ConvertSidToStringSidW(sid, &text)) return L"?";
  std::wstring out = text;
  LocalFree(text);
  return out;
}

TEST(SecurityDescriptorFromSddl, MutexSecurityHasExactBinaryDacl) {
  Sandbox sandbox;
  Converted sd(L"O:BAG:BAD:P(A;;0x001F0001;;;SY)(A;;0x001F0001;;;BA)");
  ASSERT_TRUE(sd.ok()) << sd.error();
  EXPECT_TRUE(IsValidSecurityDescriptor(sd.get()));

  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ASSERT_TRUE(GetSecurityDescriptorControl(sd.get(), &control, &revision));
  EXPECT_EQ(revision, 1u);
  EXPECT_EQ(control, SE_SELF_RELATIVE | SE_DACL_PROTECTED | SE_DACL_PRESENT);

  PSID owner = nullptr;
  BOOL defaulted = TRUE;
  ASSERT_TRUE(GetSecurityDescriptorOwner(sd.get(), &owner, &defaulted));
  EXPECT_EQ(sid_text(owner), L"S-1-5-32-544");
  EXPECT_FALSE(defaulted);

  BOOL present = FALSE;
  PACL dacl = nullptr;
  ASSERT_TRUE(GetSecurityDescriptorDacl(sd.get(), &present, &dacl, &defaulted));
  ASSERT_TRUE(present);
  ASSERT_NE(dacl, nullptr);
  const std::vector<BYTE> expected = {
      2, 0, 52, 0, 2, 0, 0, 0,                                                // header
      0, 0, 20, 0, 0x01, 0x00, 0x1F, 0x00, 1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0,  // SY
      0, 0, 24, 0, 0x01, 0x00, 0x1F, 0x00, 1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 0x20, 0x02, 0, 0,  // BA
  };
  EXPECT_EQ(acl_bytes(dacl), expected);

  ACL_SIZE_INFORMATION info{};
  ASSERT_TRUE(GetAclInformation(dacl, &info, sizeof info, AclSizeInformation));
  EXPECT_EQ(info.AceCount, 2u);
  EXPECT_EQ(info.AclBytesInUse, 52u);
  EXPECT_EQ(info.AclBytesFree, 0u);

  LPVOID ace = nullptr;
  ASSERT_TRUE(GetAce(dacl, 1, &ace));
  auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
  EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
  EXPECT_EQ(allowed->Mask, 0x001F0001u);
  EXPECT_EQ(sid_text(&allowed->SidStart), L"S-1-5-32-544");
  SetLastError(0);
  EXPECT_FALSE(GetAce(dacl, 2, &ace));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

struct AceCase {
  const wchar_t* sddl;
  BYTE type;
  BYTE flags;
  DWORD mask;
  const wchar_t* sid;
};

TEST(SecurityDescriptorFromSddl, EntryFlagsRightsAndAccounts) {
  Sandbox sandbox;
  const AceCase cases[] = {
      {L"D:(A;;FA;;;SY)", ACCESS_ALLOWED_ACE_TYPE, 0, 0x1F01FF, L"S-1-5-18"},
      {L"D:(A;OICI;GA;;;BA)", ACCESS_ALLOWED_ACE_TYPE, 0x03, GENERIC_ALL, L"S-1-5-32-544"},
      {L"D:(A;OICIID;0x1200a9;;;BU)", ACCESS_ALLOWED_ACE_TYPE, 0x13, 0x1200A9, L"S-1-5-32-545"},
      {L"D:(A;OI;GR;;;WD)", ACCESS_ALLOWED_ACE_TYPE, 0x01, GENERIC_READ, L"S-1-1-0"},
      {L"D:(A;CIIO;GW;;;CO)", ACCESS_ALLOWED_ACE_TYPE, 0x0A, GENERIC_WRITE, L"S-1-3-0"},
      {L"D:(A;;GX;;;AU)", ACCESS_ALLOWED_ACE_TYPE, 0, GENERIC_EXECUTE, L"S-1-5-11"},
      {L"D:(D;;FW;;;WD)", ACCESS_DENIED_ACE_TYPE, 0, 0x120116, L"S-1-1-0"},
      {L"D:(A;;FR;;;S-1-5-21-1-2-3-1001)", ACCESS_ALLOWED_ACE_TYPE, 0, 0x120089, L"S-1-5-21-1-2-3-1001"},
      {L"D:(A;;FX;;;S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464)", ACCESS_ALLOWED_ACE_TYPE, 0,
       0x1200A0, L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"},
      {L"D:(A;;RCSDWDWO;;;SY)", ACCESS_ALLOWED_ACE_TYPE, 0, 0xF0000, L"S-1-5-18"},
  };
  for (const AceCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.sddl, c.sddl + std::wcslen(c.sddl)));
    Converted sd(c.sddl);
    ASSERT_TRUE(sd.ok()) << sd.error();
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(sd.get(), &present, &dacl, &defaulted));
    ASSERT_TRUE(present);
    ASSERT_EQ(dacl->AceCount, 1);
    EXPECT_EQ(dacl->AclRevision, ACL_REVISION);
    LPVOID ace = nullptr;
    ASSERT_TRUE(GetAce(dacl, 0, &ace));
    auto* entry = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    EXPECT_EQ(entry->Header.AceType, c.type);
    EXPECT_EQ(entry->Header.AceFlags, c.flags);
    EXPECT_EQ(entry->Header.AceSize, 8 + GetLengthSid(&entry->SidStart));
    EXPECT_EQ(entry->Mask, c.mask);
    EXPECT_EQ(sid_text(&entry->SidStart), c.sid);
  }
}

TEST(SecurityDescriptorFromSddl, OwnerGroupWithoutDacl) {
  Sandbox sandbox;
  Converted sd(L"O:SYG:BA");
  ASSERT_TRUE(sd.ok());
  PSID owner = nullptr, group = nullptr;
  BOOL defaulted = FALSE, present = TRUE;
  PACL dacl = nullptr;
  ASSERT_TRUE(GetSecurityDescriptorOwner(sd.get(), &owner, &defaulted));
  ASSERT_TRUE(GetSecurityDescriptorGroup(sd.get(), &group, &defaulted));
  EXPECT_EQ(sid_text(owner), L"S-1-5-18");
  EXPECT_EQ(sid_text(group), L"S-1-5-32-544");
  ASSERT_TRUE(GetSecurityDescriptorDacl(sd.get(), &present, &dacl, &defaulted));
  EXPECT_FALSE(present);
}

TEST(SecurityDescriptorFromSddl, MalformedTextFails) {
  Sandbox sandbox;
  for (const wchar_t* text : {L"D:(A;;FA;;;SY", L"D:(X;;FA;;;SY)", L"D:(A;;ZZ;;;SY)", L"D:(A;QQ;FA;;;SY)",
                              L"D:(A;;FA;;;S-1-5-x)", L"Q:BA"}) {
    Converted sd(text);
    EXPECT_FALSE(sd.ok()) << std::string(text, text + std::wcslen(text));
    EXPECT_NE(sd.error(), 0u);
  }
  PSECURITY_DESCRIPTOR out = nullptr;
  SetLastError(0);
  EXPECT_FALSE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;;FA;;;SY)", 2, &out, nullptr));
  EXPECT_EQ(GetLastError(), 1305u);  // ERROR_UNKNOWN_REVISION
}

TEST(SecurityDescriptorFromSddl, ConvertsBackToTheSameText) {
  Sandbox sandbox;
  for (const wchar_t* text : {L"O:BAG:BAD:P(A;;FA;;;SY)(A;;FA;;;BA)", L"O:SYG:SYD:(A;OICI;FA;;;SY)(D;;FA;;;WD)"}) {
    Converted sd(text);
    ASSERT_TRUE(sd.ok());
    LPWSTR back = nullptr;
    ASSERT_TRUE(ConvertSecurityDescriptorToStringSecurityDescriptorW(
        sd.get(), SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
        &back, nullptr));
    EXPECT_EQ(std::wstring(back), text);
    LocalFree(back);
  }
}

}  // namespace
