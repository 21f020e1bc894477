#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include <winsim/machine.h>
#include <winsim/security.h>
#include <winsim/sync.h>

#include "owner_mutation_lock.h"

namespace {

using virtual_printer::kOwnerMutationMutexName;
using virtual_printer::WithOwnerMutationLock;

struct Report {
  std::wstring step;
  DWORD error;
  bool operator==(const Report&) const = default;
};

class OwnerMutationLockTest : public testing::Test {
 protected:
  // The helper runs as the system account, as the installer starts it.
  OwnerMutationLockTest() {
    winsim::ProcessSpec process_desc;
    helper_ = &machine_.create_process(process_desc);
  }

  winsim::Process& other_process(bool elevated, const wchar_t* user = L"S-1-5-21-7-7-7-1001") {
    winsim::ProcessSpec process_desc;
    process_desc.image_path = L"C:\\Users\\someone\\tool.exe";
    process_desc.user_sid = user;
    winsim::Process& p = machine_.create_process(process_desc);
    winsim::security::set_elevated(p, elevated);
    return p;
  }

  // Another process creates the lock's mutex (with `sddl`, or the default security) and,
  // if asked, takes it; its handle stays open in that process.
  HANDLE precreate(winsim::Process& owner, const wchar_t* sddl, bool take) {
    winsim::Machine::AsProcess as(machine_, owner);
    std::vector<uint8_t> descriptor = sddl ? winsim::security::sddl(sddl) : std::vector<uint8_t>{};
    SECURITY_ATTRIBUTES sa{sizeof sa, descriptor.empty() ? nullptr : descriptor.data(), FALSE};
    HANDLE h = CreateMutexW(sddl ? &sa : nullptr, FALSE, kOwnerMutationMutexName);
    EXPECT_NE(h, nullptr);
    if (take) {
      EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
    }
    return h;
  }

  // Runs the lock in the helper process with an action that records that it ran.
  bool lock(std::function<bool()> inner = [] { return true; }) {
    winsim::Machine::AsProcess as(machine_, *helper_);
    ran_ = false;
    bool result = WithOwnerMutationLock(
        [&] {
          ran_ = true;
          return inner();
        },
        [&](std::wstring_view step, DWORD error) { reports_.push_back({std::wstring(step), error}); });
    error_ = GetLastError();
    return result;
  }

  winsim::Machine machine_;
  winsim::Process* helper_ = nullptr;
  std::vector<Report> reports_;
  bool ran_ = false;
  DWORD error_ = 0;
};

TEST_F(OwnerMutationLockTest, RunsTheActionWhileHeldAndAnswersItsResult) {
  EXPECT_TRUE(lock([] { return true; }));
  EXPECT_TRUE(ran_);
  EXPECT_FALSE(lock([] { return false; }));
  EXPECT_TRUE(ran_);
  EXPECT_TRUE(reports_.empty());
  // Released and closed afterwards: nothing of it is left.
  EXPECT_EQ(machine_.component<winsim::NamedObjects>().mutex(kOwnerMutationMutexName), nullptr);
  EXPECT_EQ(helper_->handles.size(), 0u);
}

TEST_F(OwnerMutationLockTest, IsReentrantInTheHoldingProcessAndReleasedForOthersAfterwards) {
  winsim::Process& other = other_process(true);
  bool inner_ran = false;
  EXPECT_TRUE(lock([&] {
    // While held, another administrator process cannot get it.
    {
      winsim::Machine::AsProcess as(machine_, other);
      HANDLE h = CreateMutexW(nullptr, FALSE, kOwnerMutationMutexName);
      EXPECT_EQ(WaitForSingleObject(h, 0), static_cast<DWORD>(WAIT_TIMEOUT));
      CloseHandle(h);
    }
    return WithOwnerMutationLock([&] { return inner_ran = true; });
  }));
  EXPECT_TRUE(inner_ran);
  precreate(other, virtual_printer::kOwnerMutationMutexSddl, true);
}

TEST_F(OwnerMutationLockTest, WaitsForAHolderThatReleasesWithinThirtySeconds) {
  winsim::Process& holder = other_process(true);
  HANDLE held = precreate(holder, virtual_printer::kOwnerMutationMutexSddl, true);
  machine_.clock().schedule_in(29'000, [&] {
    winsim::Machine::AsProcess as(machine_, holder);
    ReleaseMutex(held);
  });
  ULONGLONG start = GetTickCount64();
  EXPECT_TRUE(lock());
  EXPECT_EQ(GetTickCount64() - start, 29'000u);
}

TEST_F(OwnerMutationLockTest, TakesOverTheLockOfAHolderThatDied) {
  winsim::Process& holder = other_process(true);
  precreate(holder, virtual_printer::kOwnerMutationMutexSddl, true);
  winsim::Process& keeper = other_process(true);
  precreate(keeper, virtual_printer::kOwnerMutationMutexSddl, false);  // keeps the mutex alive
  holder.terminate(0xC0000005, true);
  EXPECT_TRUE(lock());
  EXPECT_TRUE(ran_);
  EXPECT_TRUE(reports_.empty());
}

struct RefusalCase {
  const char* name;
  bool elevated;           // of the process that made the mutex first
  const wchar_t* sddl;     // its security; null for that process's default
  bool held_for_long;      // it holds the lock beyond the wait
  DWORD error;
  ULONGLONG waited_ms;
};

TEST_F(OwnerMutationLockTest, RefusalsAreReportedOnceAndTheActionNeverRuns) {
  const RefusalCase cases[] = {
      // An unprivileged process made it with a DACL that lets everyone in: opened, but never waited on.
      {"open DACL", false, L"D:(A;;GA;;;WD)", false, ERROR_ACCESS_DENIED, 0},
      // One whose DACL shuts the helper out cannot even be opened.
      {"denying DACL", false, L"D:P(A;;GA;;;S-1-5-21-7-7-7-1001)", false, ERROR_ACCESS_DENIED, 0},
      // The right DACL without its protection is another security too.
      {"unprotected", true, L"O:BAG:BAD:(A;;0x001F0001;;;SY)(A;;0x001F0001;;;BA)", false, ERROR_ACCESS_DENIED, 0},
      // Another helper holds it for longer than the wait.
      {"held", true, virtual_printer::kOwnerMutationMutexSddl, true, ERROR_TIMEOUT, 30'000},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    reports_.clear();
    winsim::Process& first = other_process(c.elevated);
    precreate(first, c.sddl, c.held_for_long);
    ULONGLONG start = GetTickCount64();
    EXPECT_FALSE(lock());
    EXPECT_FALSE(ran_);
    EXPECT_EQ(error_, c.error);
    EXPECT_EQ(reports_, (std::vector<Report>{{L"AcquireOwnerMutationMutex", c.error}}));
    EXPECT_EQ(GetTickCount64() - start, c.waited_ms);
    EXPECT_EQ(helper_->handles.size(), 0u);
    first.terminate(0, false);
  }
}

TEST_F(OwnerMutationLockTest, WithoutAReporterAFailureIsSilent) {
  winsim::Process& holder = other_process(true);
  precreate(holder, virtual_printer::kOwnerMutationMutexSddl, true);
  winsim::Machine::AsProcess as(machine_, *helper_);
  EXPECT_FALSE(WithOwnerMutationLock([] { return true; }));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  EXPECT_FALSE(WithOwnerMutationLock({}));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(OwnerMutationLockTest, AFailedWaitKeepsItsError) {
  machine_.faults().fail_nth("WaitForSingleObject", 1, ERROR_INVALID_HANDLE);
  EXPECT_FALSE(lock());
  EXPECT_EQ(reports_, (std::vector<Report>{{L"AcquireOwnerMutationMutex", ERROR_INVALID_HANDLE}}));
}

}  // namespace
