#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include "sandbox.h"

namespace {

// A name no other run uses at the same time.
std::wstring unique_name(const wchar_t* stem) {
  return std::wstring(L"Local\\winsim.test.") + stem + L"." + std::to_wstring(GetCurrentProcessId());
}

class Handle {
 public:
  explicit Handle(HANDLE h = nullptr) : h_(h) {}
  ~Handle() {
    if (h_) CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }

 private:
  HANDLE h_;
};

TEST(Mutex, SecondCreateOpensTheSameMutex) {
  Sandbox sandbox;
  std::wstring name = unique_name(L"same");
  SetLastError(1234);
  Handle first(CreateMutexW(nullptr, FALSE, name.c_str()));
  ASSERT_NE(first.get(), nullptr);
  EXPECT_EQ(GetLastError(), 0u);

  Handle second(CreateMutexW(nullptr, TRUE, name.c_str()));
  ASSERT_NE(second.get(), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // The initial-owner request of an opening call is ignored: nobody owns it yet.
  SetLastError(0);
  EXPECT_FALSE(ReleaseMutex(second.get()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));

  Handle opened(OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, name.c_str()));
  ASSERT_NE(opened.get(), nullptr);
  EXPECT_EQ(WaitForSingleObject(opened.get(), 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(first.get()));
}

TEST(Mutex, OwnershipIsReentrantWithACount) {
  Sandbox sandbox;
  Handle m(CreateMutexW(nullptr, TRUE, unique_name(L"reentrant").c_str()));
  ASSERT_NE(m.get(), nullptr);
  EXPECT_EQ(WaitForSingleObject(m.get(), 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(m.get(), 1000), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(m.get()));
  EXPECT_TRUE(ReleaseMutex(m.get()));
  EXPECT_TRUE(ReleaseMutex(m.get()));
  SetLastError(0);
  EXPECT_FALSE(ReleaseMutex(m.get()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
}

TEST(Mutex, OpeningAMissingNameFails) {
  Sandbox sandbox;
  SetLastError(0);
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, unique_name(L"missing").c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(Mutex, NameIsFreeAgainWhenTheLastHandleCloses) {
  Sandbox sandbox;
  std::wstring name = unique_name(L"gone");
  { Handle m(CreateMutexW(nullptr, FALSE, name.c_str())); }
  EXPECT_EQ(OpenMutexW(MUTEX_ALL_ACCESS, FALSE, name.c_str()), nullptr);
  Handle again(CreateMutexW(nullptr, FALSE, name.c_str()));
  EXPECT_EQ(GetLastError(), 0u);
}

TEST(Mutex, CarriesTheDescriptorItWasCreatedWith) {
  Sandbox sandbox;
  PSECURITY_DESCRIPTOR wanted = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
      L"O:BAG:BAD:P(A;;0x001F0001;;;SY)(A;;0x001F0001;;;BA)", SDDL_REVISION_1, &wanted, nullptr));
  SECURITY_ATTRIBUTES sa{sizeof sa, wanted, FALSE};
  Handle m(CreateMutexW(&sa, FALSE, unique_name(L"secured").c_str()));
  ASSERT_NE(m.get(), nullptr);

  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR actual = nullptr;
  ASSERT_EQ(GetSecurityInfo(m.get(), SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                            nullptr, &dacl, nullptr, &actual),
            static_cast<DWORD>(ERROR_SUCCESS));
  PSID wanted_owner = nullptr;
  PACL wanted_dacl = nullptr;
  BOOL present = FALSE, defaulted = FALSE;
  ASSERT_TRUE(GetSecurityDescriptorOwner(wanted, &wanted_owner, &defaulted));
  ASSERT_TRUE(GetSecurityDescriptorDacl(wanted, &present, &wanted_dacl, &defaulted));
  EXPECT_TRUE(EqualSid(owner, wanted_owner));
  ASSERT_NE(dacl, nullptr);
  ASSERT_EQ(dacl->AclSize, wanted_dacl->AclSize);
  EXPECT_EQ(std::memcmp(dacl, wanted_dacl, dacl->AclSize), 0);
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ASSERT_TRUE(GetSecurityDescriptorControl(actual, &control, &revision));
  EXPECT_TRUE(control & SE_DACL_PROTECTED);
  EXPECT_TRUE(control & SE_SELF_RELATIVE);
  LocalFree(actual);
  LocalFree(wanted);
}

TEST(Mutex, ExistingMutexWhoseDaclDeniesTheCallerCannotBeOpened) {
  Sandbox sandbox;
  // Only the anonymous logon may use it; the creator keeps just its owner rights.
  PSECURITY_DESCRIPTOR sd = nullptr;
  ASSERT_TRUE(
      ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;GA;;;AN)", SDDL_REVISION_1, &sd, nullptr));
  SECURITY_ATTRIBUTES sa{sizeof sa, sd, FALSE};
  std::wstring name = unique_name(L"denied");
  Handle m(CreateMutexW(&sa, FALSE, name.c_str()));
  ASSERT_NE(m.get(), nullptr);
  SetLastError(0);
  EXPECT_EQ(CreateMutexW(nullptr, FALSE, name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  SetLastError(0);
  EXPECT_EQ(OpenMutexW(MUTEX_ALL_ACCESS, FALSE, name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  LocalFree(sd);
}

TEST(Mutex, WaitingOnSomethingElseFails) {
  Sandbox sandbox;
  SetLastError(0);
  EXPECT_EQ(WaitForSingleObject(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x7ff0)), 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
