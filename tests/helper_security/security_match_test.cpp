#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>

#include <string>
#include <vector>

#include <winsim/machine.h>
#include <winsim/security.h>

#include "security_match.h"

namespace {

using virtual_printer::SecurityMatchesSddl;

constexpr const wchar_t* kWanted = L"O:BAG:BAD:P(A;;0x001F0001;;;SY)(A;;0x001F0001;;;BA)";

struct MatchCase {
  const char* name;
  const wchar_t* object;    // the security the object was made with
  const wchar_t* expected;  // the SDDL it is checked against
  bool matches;
  DWORD error;
};

TEST(SecurityMatchesSddl, ComparesOwnerProtectionAndDaclByteForByte) {
  const MatchCase cases[] = {
      {"same", kWanted, kWanted, true, 0},
      {"hex spelled otherwise", kWanted, L"O:BAG:SYD:P(A;;0x1f0001;;;SY)(A;;0x1F0001;;;BA)", true, 0},
      {"group is not compared", L"O:BAG:SYD:P(A;;0x001F0001;;;SY)(A;;0x001F0001;;;BA)", kWanted, true, 0},
      {"not protected", L"O:BAG:BAD:(A;;0x001F0001;;;SY)(A;;0x001F0001;;;BA)", kWanted, false, ERROR_ACCESS_DENIED},
      {"other owner", L"O:SYG:BAD:P(A;;0x001F0001;;;SY)(A;;0x001F0001;;;BA)", kWanted, false, ERROR_ACCESS_DENIED},
      {"entries swapped", L"O:BAG:BAD:P(A;;0x001F0001;;;BA)(A;;0x001F0001;;;SY)", kWanted, false,
       ERROR_ACCESS_DENIED},
      {"one more entry", L"O:BAG:BAD:P(A;;0x001F0001;;;SY)(A;;0x001F0001;;;BA)(A;;0x100000;;;WD)", kWanted, false,
       ERROR_ACCESS_DENIED},
      {"other rights", L"O:BAG:BAD:P(A;;0x001F0001;;;SY)(A;;0x00100000;;;BA)", kWanted, false, ERROR_ACCESS_DENIED},
      {"inherit flag", L"O:BAG:BAD:P(A;ID;0x001F0001;;;SY)(A;;0x001F0001;;;BA)", kWanted, false,
       ERROR_ACCESS_DENIED},
      {"expected has no owner", kWanted, L"D:P(A;;0x001F0001;;;SY)(A;;0x001F0001;;;BA)", false,
       ERROR_INVALID_SECURITY_DESCR},
      {"expected has no DACL", kWanted, L"O:BAG:BA", false, ERROR_INVALID_SECURITY_DESCR},
      {"expected has a null DACL", kWanted, L"O:BAG:BAD:NO_ACCESS_CONTROL", false, ERROR_INVALID_SECURITY_DESCR},
      {"expected is not SDDL", kWanted, L"O:BAD:(A;;0x1;;;ZZ)", false, ERROR_NONE_MAPPED},
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    winsim::Machine m;
    std::vector<uint8_t> descriptor = winsim::security::sddl(c.object);
    SECURITY_ATTRIBUTES sa{sizeof sa, descriptor.data(), FALSE};
    HANDLE h = CreateMutexW(&sa, FALSE, L"Global\\match");
    ASSERT_NE(h, nullptr);
    SetLastError(0);
    EXPECT_EQ(SecurityMatchesSddl(h, SE_KERNEL_OBJECT, c.expected), c.matches);
    if (!c.matches) {
      EXPECT_EQ(GetLastError(), c.error);
    }
    CloseHandle(h);
  }
}

TEST(SecurityMatchesSddl, UnreadableSecurityGivesTheReadingError) {
  winsim::Machine m;
  std::vector<uint8_t> descriptor = winsim::security::sddl(kWanted);
  SECURITY_ATTRIBUTES sa{sizeof sa, descriptor.data(), FALSE};
  HANDLE h = CreateMutexW(&sa, FALSE, L"Global\\match");
  HANDLE no_read_control = OpenMutexW(SYNCHRONIZE, FALSE, L"Global\\match");
  ASSERT_NE(no_read_control, nullptr);
  EXPECT_FALSE(SecurityMatchesSddl(no_read_control, SE_KERNEL_OBJECT, kWanted));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  m.faults().fail_nth("GetSecurityInfo", 1, ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_FALSE(SecurityMatchesSddl(h, SE_KERNEL_OBJECT, kWanted));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  CloseHandle(no_read_control);
  CloseHandle(h);
}

}  // namespace
