#include <gtest/gtest.h>

#include <string>

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <winsim/machine.h>
#include <winsim/security.h>

namespace {

namespace security = winsim::security;

// File rights, spelled here so that the check is seen apart from the file system.
constexpr ACCESS_MASK kFileRead = 0x120089;
constexpr ACCESS_MASK kFileWrite = 0x120116;
constexpr ACCESS_MASK kFileAll = 0x1F01FF;
constexpr ACCESS_MASK kReadData = 0x1;
constexpr ACCESS_MASK kWriteData = 0x2;

winsim::Process& process_as(winsim::Machine& m, const wchar_t* user, bool elevated) {
  winsim::ProcessSpec process_desc;
  process_desc.user_sid = user;
  winsim::Process& p = m.create_process(process_desc);
  security::set_elevated(p, elevated);
  return p;
}

struct AccessCase {
  const wchar_t* sddl;
  const wchar_t* user;
  bool elevated;
  ACCESS_MASK desired;
  bool granted;
};

TEST(AccessCheck, AllowAndDenyEntriesInOrder) {
  winsim::Machine m;
  constexpr const wchar_t* kUser = L"S-1-5-21-1-2-3-1001";
  const AccessCase cases[] = {
      {L"D:(A;;FA;;;BA)", kUser, true, kFileRead, true},
      {L"D:(A;;FA;;;BA)", kUser, false, kFileRead, false},
      {L"D:(A;;FA;;;SY)", L"S-1-5-18", false, GENERIC_ALL, true},  // SYSTEM is an administrator too
      {L"D:(A;;FR;;;WD)", kUser, false, kFileRead, true},
      {L"D:(A;;FR;;;WD)", kUser, false, kFileWrite, false},
      {L"D:(D;;FW;;;WD)(A;;FA;;;WD)", kUser, false, kWriteData, false},  // denied first
      {L"D:(A;;FA;;;WD)(D;;FW;;;WD)", kUser, false, kWriteData, true},   // granted first
      {L"D:(A;IO;FA;;;WD)", kUser, false, kFileRead, false},           // only for children
      {L"D:", kUser, true, READ_CONTROL, false},                               // empty DACL
      {L"D:NO_ACCESS_CONTROL", kUser, false, GENERIC_ALL, true},              // null DACL
      {L"O:S-1-5-21-1-2-3-1001D:", kUser, false, READ_CONTROL | WRITE_DAC, true},  // the owner's rights
      {L"O:S-1-5-21-1-2-3-1001D:", kUser, false, kReadData, false},
      {L"D:(A;;GA;;;S-1-5-21-1-2-3-1001)", kUser, false, kFileAll, true},
  };
  for (const AccessCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.sddl, c.sddl + std::wcslen(c.sddl)));
    winsim::Process& p = process_as(m, c.user, c.elevated);
    EXPECT_EQ(security::access_granted(p, security::sddl(c.sddl), c.desired, security::file_mapping()), c.granted);
  }
}

TEST(SecurityInfo, ReadsAndProtectsTheDaclOfAMutexThroughItsHandle) {
  winsim::Machine m;
  auto given = security::sddl(L"O:BAG:BAD:(A;;GA;;;SY)(A;;GA;;;BA)");
  SECURITY_ATTRIBUTES sa{sizeof sa, given.data(), FALSE};
  HANDLE h = CreateMutexW(&sa, FALSE, L"Global\\sec");
  ASSERT_NE(h, nullptr);

  PSECURITY_DESCRIPTOR sd = nullptr;
  PACL dacl = nullptr;
  ASSERT_EQ(GetSecurityInfo(h, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr, &sd),
            0u);
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ASSERT_TRUE(GetSecurityDescriptorControl(sd, &control, &revision));
  EXPECT_EQ(control & SE_DACL_PROTECTED, 0);
  LPVOID ace = nullptr;
  ASSERT_TRUE(GetAce(dacl, 0, &ace));
  EXPECT_EQ(static_cast<ACCESS_ALLOWED_ACE*>(ace)->Mask, static_cast<ACCESS_MASK>(MUTEX_ALL_ACCESS));

  // The same DACL set back as protected.
  ASSERT_EQ(SetSecurityInfo(h, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                            nullptr, nullptr, dacl, nullptr),
            0u);
  LocalFree(sd);
  PSID owner = nullptr;
  ASSERT_EQ(GetSecurityInfo(h, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                            nullptr, &dacl, nullptr, &sd),
            0u);
  ASSERT_TRUE(GetSecurityDescriptorControl(sd, &control, &revision));
  EXPECT_EQ(control, SE_SELF_RELATIVE | SE_DACL_PRESENT | SE_DACL_PROTECTED);
  LPWSTR text = nullptr;
  ASSERT_TRUE(ConvertSecurityDescriptorToStringSecurityDescriptorW(
      sd, SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &text, nullptr));
  EXPECT_EQ(std::wstring(text), L"O:BAD:P(A;;0x1f0001;;;SY)(A;;0x1f0001;;;BA)");
  LocalFree(text);
  LocalFree(sd);
  CloseHandle(h);
}

TEST(SecurityInfo, ErrorsAreReturnedNotSet) {
  winsim::Machine m;
  HANDLE h = CreateMutexW(nullptr, FALSE, L"Global\\sec");
  HANDLE weak = OpenMutexW(SYNCHRONIZE, FALSE, L"Global\\sec");
  PSECURITY_DESCRIPTOR sd = nullptr;
  PACL dacl = nullptr;
  SetLastError(77);
  EXPECT_EQ(GetSecurityInfo(weak, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr, &sd),
            static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(SetSecurityInfo(weak, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr, nullptr),
            static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(GetSecurityInfo(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x9990)), SE_KERNEL_OBJECT,
                            DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr, &sd),
            static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(GetSecurityInfo(h, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr, nullptr),
            static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(GetLastError(), 77u);

  m.faults().fail_nth("GetSecurityInfo", 1, ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(GetSecurityInfo(h, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr, &sd),
            static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  CloseHandle(weak);
  CloseHandle(h);
}

TEST(SecurityInfo, OnlyAnAdministratorMayGiveAwayOwnership) {
  winsim::Machine m;
  winsim::Process& user = process_as(m, L"S-1-5-21-1-2-3-1001", false);
  winsim::Machine::AsProcess as(m, user);
  HANDLE h = CreateMutexW(nullptr, FALSE, nullptr);
  ASSERT_NE(h, nullptr);
  auto admins = security::sid(security::kAdministrators);
  EXPECT_EQ(SetSecurityInfo(h, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, admins.data(), nullptr, nullptr, nullptr),
            static_cast<DWORD>(ERROR_INVALID_OWNER));
  CloseHandle(h);
}

TEST(Sddl, ParsesTheFormsInUseAndRejectsTheRest) {
  DWORD error = 0;
  auto d = security::parse_descriptor(security::sddl(L"O:BAG:SYD:PAI(A;OICI;FA;;;SY)S:(AU;SA;FW;;;WD)").data());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->control, SE_DACL_PRESENT | SE_DACL_PROTECTED | SE_DACL_AUTO_INHERITED | SE_SACL_PRESENT);
  auto sacl = security::parse_acl(d->sacl.data(), d->sacl.size());
  ASSERT_TRUE(sacl);
  EXPECT_EQ((*sacl)[0].type, SYSTEM_AUDIT_ACE_TYPE);
  EXPECT_EQ((*sacl)[0].flags, SUCCESSFUL_ACCESS_ACE_FLAG);

  EXPECT_FALSE(security::from_sddl(L"D:(A;;FA;;;XY)", &error));
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_NONE_MAPPED));
  EXPECT_FALSE(security::from_sddl(L"D:(AU;;FA;;;SY)", &error));  // audit entry in a DACL
  EXPECT_FALSE(security::from_sddl(L"O:BAO:SY", &error));         // a part twice
  EXPECT_FALSE(security::from_sddl(L"D:(A;;FA;guid;;SY)", &error));
}

TEST(Sddl, SelfRelativeLayoutPutsTheDaclBeforeOwnerAndGroup) {
  auto bytes = security::sddl(L"O:BAG:SYD:P(A;;FA;;;SY)");
  ASSERT_EQ(bytes.size(), 20u + 28u + 16u + 12u);
  EXPECT_EQ(bytes[16], 20);  // DACL offset
  EXPECT_EQ(bytes[4], 48);   // owner offset
  EXPECT_EQ(bytes[8], 64);   // group offset
  EXPECT_EQ(security::self_relative_length(bytes.data()), bytes.size());
}

}  // namespace
