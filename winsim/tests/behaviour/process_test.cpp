#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include <windows.h>
#include <tlhelp32.h>

#include "sandbox.h"

namespace {

std::wstring lower(std::wstring text) {
  std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
  return text;
}

std::wstring own_image() {
  wchar_t buffer[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  return std::wstring(buffer, length);
}

std::wstring file_name_of(const std::wstring& path) { return path.substr(path.find_last_of(L"\\/") + 1); }

struct Listed {
  DWORD id;
  std::wstring exe;
};

std::vector<Listed> list_processes() {
  std::vector<Listed> out;
  OwnedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  EXPECT_TRUE(snapshot.valid());
  if (!snapshot.valid()) return out;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL ok = Process32FirstW(snapshot.get(), &entry); ok; ok = Process32NextW(snapshot.get(), &entry))
    out.push_back({entry.th32ProcessID, entry.szExeFile});
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  // The end stays the end.
  EXPECT_FALSE(Process32NextW(snapshot.get(), &entry));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  return out;
}

TEST(ProcessSnapshot, ListsTheCallerByTheFileNameOfItsImage) {
  Sandbox sandbox;
  std::vector<Listed> listed = list_processes();
  auto self = std::find_if(listed.begin(), listed.end(), [](const Listed& p) { return p.id == GetCurrentProcessId(); });
  ASSERT_NE(self, listed.end());
  EXPECT_EQ(lower(self->exe), lower(file_name_of(own_image())));
}

TEST(ProcessOpen, AnIdThatIsNotThereIsAnInvalidParameter) {
  Sandbox sandbox;
  std::vector<Listed> listed = list_processes();
  DWORD unused = 0x00FFFFFC;
  while (std::any_of(listed.begin(), listed.end(), [&](const Listed& p) { return p.id == unused; })) unused -= 4;
  for (DWORD id : {unused, DWORD{0}}) {
    SetLastError(0);
    EXPECT_EQ(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id), nullptr) << id;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << id;
  }
}

TEST(ProcessQuery, OwnImageNameWithItsSizeProtocol) {
  Sandbox sandbox;
  OwnedHandle self(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, GetCurrentProcessId()));
  ASSERT_TRUE(self.valid());
  const std::wstring expected = own_image();
  ASSERT_FALSE(expected.empty());

  std::vector<wchar_t> buffer(expected.size() + 1);
  DWORD size = static_cast<DWORD>(buffer.size());
  ASSERT_TRUE(QueryFullProcessImageNameW(self.get(), 0, buffer.data(), &size));
  EXPECT_EQ(size, expected.size());  // without the terminator
  EXPECT_EQ(lower(std::wstring(buffer.data(), size)), lower(expected));

  size = static_cast<DWORD>(expected.size());  // no room for the terminator
  SetLastError(0);
  EXPECT_FALSE(QueryFullProcessImageNameW(self.get(), 0, buffer.data(), &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(self.get(), &code));
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_EQ(GetProcessId(self.get()), GetCurrentProcessId());
}

TEST(ProcessWait, ARunningProcessTimesOutAndRightsAreChecked) {
  Sandbox sandbox;
  EXPECT_EQ(WaitForSingleObject(GetCurrentProcess(), 0), static_cast<DWORD>(WAIT_TIMEOUT));

  OwnedHandle query_only(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, GetCurrentProcessId()));
  ASSERT_TRUE(query_only.valid());
  SetLastError(0);
  EXPECT_EQ(WaitForSingleObject(query_only.get(), 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // Without PROCESS_TERMINATE the call is refused (and this test lives on).
  SetLastError(0);
  EXPECT_FALSE(TerminateProcess(query_only.get(), 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

  OwnedHandle waitable(OpenProcess(SYNCHRONIZE, FALSE, GetCurrentProcessId()));
  ASSERT_TRUE(waitable.valid());
  EXPECT_EQ(WaitForSingleObject(waitable.get(), 10), static_cast<DWORD>(WAIT_TIMEOUT));
  HANDLE closed = waitable.get();
  waitable.reset();
  SetLastError(0);
  EXPECT_EQ(WaitForSingleObject(closed, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
