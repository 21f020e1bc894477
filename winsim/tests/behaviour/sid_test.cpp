#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <windows.h>
#include <sddl.h>

#include "sandbox.h"

namespace {

std::vector<BYTE> sid_bytes(PSID sid) {
  const BYTE* p = static_cast<const BYTE*>(sid);
  return std::vector<BYTE>(p, p + GetLengthSid(sid));
}

std::wstring to_text(PSID sid) {
  LPWSTR text = nullptr;
  EXPECT_TRUE(ConvertSidToStringSidW(sid, &text));
  std::wstring out = text ? text : L"";
  EXPECT_EQ(LocalFree(text), nullptr);
  return out;
}

struct SidCase {
  const wchar_t* text;
  std::vector<BYTE> bytes;
};

TEST(Sid, StringFormsConvertToWindowsBinaryLayoutAndBack) {
  Sandbox sandbox;
  const SidCase cases[] = {
      {L"S-1-1-0", {1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
      {L"S-1-5-18", {1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0}},
      {L"S-1-5-32-544", {1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 0x20, 0x02, 0, 0}},
      {L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464",
       {1,    6,    0,    0,    0,    0,    0,    5,    80,   0,    0,    0,    0xB5, 0x89, 0xFB,
        0x38, 0x19, 0x84, 0xC2, 0xCB, 0x5C, 0x6C, 0x23, 0x6D, 0x57, 0x00, 0x77, 0x6E, 0xC0, 0x02,
        0x64, 0x87}},
      {L"S-1-5-21-1004336348-1177238915-682003330-1001",
       {1, 5, 0, 0, 0, 0, 0, 5, 21, 0, 0, 0, 0xDC, 0xF4, 0xDC, 0x3B, 0x83, 0x3D, 0x2B, 0x46, 0x82, 0x8B, 0xA6,
        0x28, 0xE9, 0x03, 0, 0}},
  };
  for (const SidCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.text, c.text + std::wcslen(c.text)));
    PSID sid = nullptr;
    ASSERT_TRUE(ConvertStringSidToSidW(c.text, &sid));
    EXPECT_TRUE(IsValidSid(sid));
    EXPECT_EQ(GetLengthSid(sid), c.bytes.size());
    EXPECT_EQ(sid_bytes(sid), c.bytes);
    EXPECT_EQ(to_text(sid), c.text);
    EXPECT_EQ(LocalFree(sid), nullptr);
  }
}

TEST(Sid, AccountAliasesNameTheirWellKnownSids) {
  Sandbox sandbox;
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"SY", L"S-1-5-18"}, {L"BA", L"S-1-5-32-544"}, {L"BU", L"S-1-5-32-545"}, {L"WD", L"S-1-1-0"},
      {L"AU", L"S-1-5-11"}, {L"CO", L"S-1-3-0"},
  };
  for (const auto& [alias, text] : cases) {
    PSID sid = nullptr;
    ASSERT_TRUE(ConvertStringSidToSidW(alias, &sid));
    EXPECT_EQ(to_text(sid), text);
    LocalFree(sid);
  }
}

TEST(Sid, MalformedTextIsRejected) {
  Sandbox sandbox;
  for (const wchar_t* text : {L"", L"S-1", L"S-1-5-", L"X-1-5-18", L"S-1-5-1x"}) {
    SCOPED_TRACE(testing::Message() << std::string(text, text + std::wcslen(text)));
    PSID sid = nullptr;
    SetLastError(0);
    EXPECT_FALSE(ConvertStringSidToSidW(text, &sid));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_SID));
  }
}

TEST(Sid, WellKnownSidsAndTheSizeProtocol) {
  Sandbox sandbox;
  const std::pair<WELL_KNOWN_SID_TYPE, const wchar_t*> cases[] = {
      {WinLocalSystemSid, L"S-1-5-18"},
      {WinBuiltinAdministratorsSid, L"S-1-5-32-544"},
      {WinWorldSid, L"S-1-1-0"},
      {WinBuiltinUsersSid, L"S-1-5-32-545"},
  };
  for (const auto& [type, text] : cases) {
    DWORD size = 0;
    SetLastError(0);
    EXPECT_FALSE(CreateWellKnownSid(type, nullptr, nullptr, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    std::vector<BYTE> buffer(size);
    ASSERT_TRUE(CreateWellKnownSid(type, nullptr, buffer.data(), &size));
    EXPECT_EQ(size, GetLengthSid(buffer.data()));
    EXPECT_EQ(to_text(buffer.data()), text);
  }
}

TEST(Sid, EqualAndCopy) {
  Sandbox sandbox;
  BYTE admins[SECURITY_MAX_SID_SIZE];
  BYTE system[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof admins;
  ASSERT_TRUE(CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, admins, &size));
  size = sizeof system;
  ASSERT_TRUE(CreateWellKnownSid(WinLocalSystemSid, nullptr, system, &size));
  EXPECT_FALSE(EqualSid(admins, system));

  BYTE small[8];
  SetLastError(0);
  EXPECT_FALSE(CopySid(sizeof small, small, admins));
#ifndef _WIN32
  // Windows answers STATUS_BUFFER_TOO_SMALL's error; Wine sets none.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
#endif
  BYTE copy[SECURITY_MAX_SID_SIZE];
  ASSERT_TRUE(CopySid(sizeof copy, copy, admins));
  EXPECT_TRUE(EqualSid(copy, admins));
}

}  // namespace
