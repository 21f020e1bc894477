#include <gtest/gtest.h>

#include <windows.h>

#include <winsim/security.h>

#include "../helper/helper_fixture.h"
#include "owner_mutation_lock.h"

namespace {

class EntryLock : public HelperFixture {
 protected:
  // Another helper process takes the lock and keeps it for `ms` of virtual time.
  void HoldLockElsewhere(uint64_t ms) {
    winsim::Process& other = machine.create_process(DefaultSpec());
    winsim::Machine::AsProcess as(machine, other);
    std::vector<uint8_t> descriptor = winsim::security::sddl(virtual_printer::kOwnerMutationMutexSddl);
    SECURITY_ATTRIBUTES sa{sizeof sa, descriptor.data(), FALSE};
    HANDLE held = CreateMutexW(&sa, FALSE, virtual_printer::kOwnerMutationMutexName);
    ASSERT_EQ(WaitForSingleObject(held, 0), WAIT_OBJECT_0);
    machine.clock().schedule_in(ms, [this, &other, held] {
      winsim::Machine::AsProcess as(machine, other);
      ReleaseMutex(held);
    });
  }
  std::wstring Closing(DWORD code) { return L"ExitCode=" + std::to_wstring(code) + L" LogPath=\"" + kLogPath + L"\""; }
};

TEST_F(EntryLock, ModesOneAndTwoEndWithElevenWhenTheLockStaysTaken) {
  const std::initializer_list<std::wstring> command_lines[] = {
      {L"--virtual-printer-only", kInstallDirectory},
      {L"--prepare-virtual-printer", kInstallDirectory, L"--target", L"off"},
  };
  for (const auto& arguments : command_lines) {
    HoldLockElsewhere(31'000);
    const ULONGLONG start = GetTickCount64();
    HelperRun run = RunHelper(arguments);
    EXPECT_EQ(run.exit_code, 11u);
    ASSERT_EQ(run.log.size(), 3u);
    EXPECT_EQ(run.log[1], Failure(L"AcquireOwnerMutationMutex", ERROR_TIMEOUT));
    EXPECT_EQ(run.log[2], Closing(11));
    EXPECT_EQ(GetTickCount64() - start, 30'000u);
    machine.clock().advance(1'000);  // the other helper lets go
  }
}

TEST_F(EntryLock, TheModeRunsOnceTheOtherHelperLetsGo) {
  HoldLockElsewhere(5'000);
  HelperRun run = RunHelper({L"--virtual-printer-only", kInstallDirectory});
  ASSERT_FALSE(run.log.empty());
  for (const std::wstring& line : run.log) EXPECT_EQ(line.find(L"AcquireOwnerMutationMutex"), std::wstring::npos);
  EXPECT_NE(run.exit_code, 11u);
}

TEST_F(EntryLock, ReuseVerificationTakesNoLock) {
  HoldLockElsewhere(60'000);
  const ULONGLONG start = GetTickCount64();
  HelperRun run = RunHelper({L"--verify-reusable-virtual-printer", kInstallDirectory, L"--version", L"1.2.3"});
  EXPECT_NE(run.exit_code, 11u);
  EXPECT_EQ(GetTickCount64() - start, 0u);
}

}  // namespace
