#include <gtest/gtest.h>

#include <string>

#include <windows.h>
#include <sddl.h>

#include <winsim/machine.h>
#include <winsim/security.h>
#include <winsim/sync.h>

namespace {

constexpr const wchar_t* kName = L"Global\\winsim.model.lock";

winsim::Process& user_process(winsim::Machine& m, DWORD session = 1) {
  winsim::ProcessSpec process_desc;
  process_desc.image_path = L"C:\\Users\\u\\tool.exe";
  process_desc.user_sid = L"S-1-5-21-1-2-3-1001";
  process_desc.session_id = session;
  return m.create_process(process_desc);
}

winsim::Process& admin_process(winsim::Machine& m) {
  winsim::Process& p = user_process(m);
  winsim::security::set_elevated(p, true);
  return p;
}

// Creates and takes the mutex as `holder`; the handle stays in the holder's table.
HANDLE take_as(winsim::Machine& m, winsim::Process& holder, const wchar_t* name = kName) {
  winsim::Machine::AsProcess as(m, holder);
  HANDLE h = CreateMutexW(nullptr, FALSE, name);
  EXPECT_NE(h, nullptr);
  EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
  return h;
}

TEST(MutexModel, WaitTimesOutOnTheVirtualClockWhileAnotherProcessHoldsIt) {
  winsim::Machine m;
  winsim::Process& holder = admin_process(m);
  take_as(m, holder);
  HANDLE h = CreateMutexW(nullptr, FALSE, kName);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  ULONGLONG start = GetTickCount64();
  EXPECT_EQ(WaitForSingleObject(h, 30000), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(GetTickCount64() - start, 30000u);
  // Nothing else moves the clock, however long it is.
  EXPECT_EQ(WaitForSingleObject(h, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(GetTickCount64() - start, 30000u);
  CloseHandle(h);
}

TEST(MutexModel, WaiterGetsItWhenTheHolderReleasesOnSchedule) {
  winsim::Machine m;
  winsim::Process& holder = admin_process(m);
  HANDLE held = take_as(m, holder);
  m.clock().schedule_in(2500, [&] {
    winsim::Machine::AsProcess as(m, holder);
    EXPECT_TRUE(ReleaseMutex(held));
  });
  HANDLE h = CreateMutexW(nullptr, FALSE, kName);
  ULONGLONG start = GetTickCount64();
  EXPECT_EQ(WaitForSingleObject(h, 30000), WAIT_OBJECT_0);
  EXPECT_EQ(GetTickCount64() - start, 2500u);
  EXPECT_EQ(m.component<winsim::NamedObjects>().mutex(kName)->owner_process, GetCurrentProcessId());
  EXPECT_TRUE(ReleaseMutex(h));
  CloseHandle(h);
}

TEST(MutexModel, EndedHolderAbandonsItToTheNextWaiter) {
  for (bool crash : {true, false}) {
    winsim::Machine m;
    winsim::Process& holder = admin_process(m);
    take_as(m, holder);
    HANDLE h = CreateMutexW(nullptr, FALSE, kName);
    m.clock().schedule_in(1000, [&] { holder.terminate(crash ? 0xC0000005 : 0, crash); });
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_ABANDONED);
    // Taken over: the new owner holds it normally from now on.
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(h));
    EXPECT_TRUE(ReleaseMutex(h));
    CloseHandle(h);
  }
}

TEST(MutexModel, HolderWhoClosedItsHandlesStillOwnsItUntilItEnds) {
  winsim::Machine m;
  winsim::Process& holder = admin_process(m);
  HANDLE held = take_as(m, holder);
  HANDLE h = CreateMutexW(nullptr, FALSE, kName);  // keeps the name alive
  {
    winsim::Machine::AsProcess as(m, holder);
    CloseHandle(held);
  }
  EXPECT_EQ(WaitForSingleObject(h, 100), static_cast<DWORD>(WAIT_TIMEOUT));
  holder.terminate(0, false);
  EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_ABANDONED);
  CloseHandle(h);
}

TEST(MutexModel, InfiniteWaitThatNothingCanEndFails) {
  winsim::Machine m;
  winsim::Process& holder = admin_process(m);
  take_as(m, holder);
  HANDLE h = CreateMutexW(nullptr, FALSE, kName);
  EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), 1131u);  // ERROR_POSSIBLE_DEADLOCK
  CloseHandle(h);
}

TEST(MutexModel, DaclDecidesWhoMayOpenAnExistingMutex) {
  winsim::Machine m;
  // Full mutex access for SYSTEM and Administrators only.
  auto admin_only = winsim::security::sddl(L"O:BAG:BAD:P(A;;0x001F0001;;;SY)(A;;0x001F0001;;;BA)");
  SECURITY_ATTRIBUTES sa{sizeof sa, admin_only.data(), FALSE};
  HANDLE h = CreateMutexW(&sa, FALSE, kName);
  ASSERT_NE(h, nullptr);

  winsim::Process& user = user_process(m);
  winsim::Process& admin = admin_process(m);
  {
    winsim::Machine::AsProcess as(m, user);
    EXPECT_EQ(CreateMutexW(nullptr, FALSE, kName), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, kName), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  }
  {
    winsim::Machine::AsProcess as(m, admin);
    HANDLE opened = CreateMutexW(nullptr, FALSE, kName);
    EXPECT_NE(opened, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  }
  // A mutex an unprivileged user made first with an open DACL can be opened by anyone,
  // and shows its own owner.
  CloseHandle(h);
  m.find_process(admin.id)->terminate(0, false);
  auto open_to_all = winsim::security::sddl(L"D:(A;;GA;;;WD)");
  SECURITY_ATTRIBUTES open_sa{sizeof open_sa, open_to_all.data(), FALSE};
  {
    winsim::Machine::AsProcess as(m, user);
    EXPECT_NE(CreateMutexW(&open_sa, FALSE, kName), nullptr);
    EXPECT_EQ(GetLastError(), 0u);
  }
  auto made = m.component<winsim::NamedObjects>().mutex(kName);
  ASSERT_NE(made, nullptr);
  auto d = winsim::security::parse_descriptor(made->descriptor.data(), made->descriptor.size());
  ASSERT_TRUE(d);
  EXPECT_EQ(winsim::security::sid_to_string(d->owner.data()), L"S-1-5-21-1-2-3-1001");
  auto aces = winsim::security::parse_acl(d->dacl.data(), d->dacl.size());
  ASSERT_TRUE(aces);
  ASSERT_EQ(aces->size(), 1u);
  EXPECT_EQ((*aces)[0].mask, static_cast<ACCESS_MASK>(MUTEX_ALL_ACCESS));  // generic rights mapped
}

TEST(MutexModel, LocalNamesArePerSessionGlobalNamesAreShared) {
  winsim::Machine m;
  winsim::Process& other_session = user_process(m, 2);
  winsim::security::set_elevated(other_session, true);
  HANDLE local = CreateMutexW(nullptr, FALSE, L"Local\\x");
  HANDLE global = CreateMutexW(nullptr, FALSE, L"Global\\x");
  ASSERT_NE(local, nullptr);
  ASSERT_NE(global, nullptr);
  winsim::Machine::AsProcess as(m, other_session);
  HANDLE bare = CreateMutexW(nullptr, FALSE, L"x");
  EXPECT_EQ(GetLastError(), 0u);  // a new one in session 2
  HANDLE shared = OpenMutexW(SYNCHRONIZE, FALSE, L"Global\\x");
  EXPECT_NE(shared, nullptr);
  EXPECT_NE(bare, nullptr);
  EXPECT_EQ(CreateMutexW(nullptr, FALSE, L"Global\\a\\b"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST(MutexModel, HandleWithoutSynchronizeCannotWait) {
  winsim::Machine m;
  HANDLE h = CreateMutexW(nullptr, FALSE, kName);
  HANDLE query = OpenMutexW(MUTEX_MODIFY_STATE, FALSE, kName);
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(WaitForSingleObject(query, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(query);
  CloseHandle(h);
}

}  // namespace
