// Removing the virtual printer as Windows lets it go: queue purge and deletion, driver
// deletion, and the monitor DLLs the running spooler holds mapped.
#include <gtest/gtest.h>
#include <windows.h>
#include <winsim/filesystem.h>
#include <winsim/machine.h>
#include <winsim/registry.h>
#include <winsim/security.h>
#include <winsim/services.h>
#include <winsim/spooler.h>
#include <winsim/virtual_printer_setup.h>
#include <winspool.h>

#include <string>
#include <vector>

namespace {

constexpr DWORD kRemovalAccess = DELETE | PRINTER_ACCESS_ADMINISTER | PRINTER_ACCESS_USE;
const std::wstring kPortDll = L"C:\\Windows\\system32\\ZELTPort.dll";
const std::wstring kPortUiDll = L"C:\\Windows\\system32\\ZELTPortUI.dll";

DWORD delete_driver(DWORD flags = 0, DWORD version = 0, const wchar_t* environment = L"Windows x64") {
  std::wstring env = environment ? environment : L"";
  std::wstring name = L"ZELT Printer Driver";
  BOOL ok = DeletePrinterDriverExW(nullptr, environment ? env.data() : nullptr, name.data(), flags, version);
  return ok ? 0 : GetLastError();
}

class SpoolerRemoval : public ::testing::Test {
 protected:
  void install(const winsim::VirtualPrinterSetup& setup = {}) { winsim::install_virtual_printer(m, setup); }

  winsim::Service& service() { return m.component<winsim::ServiceControlManager>().spooler(); }
  void restart() {
    service().set_state(SERVICE_STOPPED);
    service().set_state(SERVICE_RUNNING);
  }

  // The queue opened with `access`; null with the error kept in `error`.
  HANDLE open(DWORD access, DWORD* error = nullptr) {
    std::wstring name = L"ZELT Printer";
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    HANDLE printer = nullptr;
    BOOL ok = OpenPrinterW(name.data(), &printer, access == 0 ? nullptr : &defaults);
    if (error != nullptr) *error = ok ? 0 : GetLastError();
    return ok ? printer : nullptr;
  }

  // The queue as level 2 shows it through a fresh handle; false when it does not open.
  bool queue_info(DWORD* status, DWORD* jobs, std::wstring* port) {
    HANDLE printer = open(0);
    if (printer == nullptr) return false;
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    EXPECT_TRUE(GetPrinterW(printer, 2, buffer.data(), needed, &needed));
    const auto& info = *reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
    if (status) *status = info.Status;
    if (jobs) *jobs = info.cJobs;
    if (port) *port = info.pPortName;
    ClosePrinter(printer);
    return true;
  }

  DWORD delete_file(const std::wstring& path) { return DeleteFileW(path.c_str()) ? 0 : GetLastError(); }

  winsim::Machine m;
};

TEST_F(SpoolerRemoval, PurgeAndDeleteNeedTheirRightsOnTheHandle) {
  winsim::VirtualPrinterSetup setup;
  setup.queue_jobs = 3;
  install(setup);

  HANDLE user = open(PRINTER_ACCESS_USE);
  ASSERT_NE(user, nullptr);
  EXPECT_FALSE(SetPrinterW(user, 0, nullptr, PRINTER_CONTROL_PURGE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(DeletePrinter(user));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(ClosePrinter(user));
  // Administering without DELETE purges but does not delete.
  HANDLE admin = open(PRINTER_ACCESS_ADMINISTER | PRINTER_ACCESS_USE);
  ASSERT_NE(admin, nullptr);
  EXPECT_FALSE(DeletePrinter(admin));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(ClosePrinter(admin));

  DWORD status = 0, jobs = 0;
  ASSERT_TRUE(queue_info(&status, &jobs, nullptr));
  EXPECT_EQ(jobs, 3u);

  HANDLE printer = open(kRemovalAccess);
  ASSERT_NE(printer, nullptr);
  ASSERT_TRUE(SetPrinterW(printer, 0, nullptr, PRINTER_CONTROL_PURGE));
  ASSERT_TRUE(queue_info(&status, &jobs, nullptr));
  EXPECT_EQ(jobs, 0u);
  ASSERT_TRUE(DeletePrinter(printer));
  EXPECT_TRUE(ClosePrinter(printer));

  DWORD error = 0;
  EXPECT_EQ(open(0, &error), nullptr);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
}

TEST_F(SpoolerRemoval, OnlyAdministratorsOpenForAdministrationOrDeletion) {
  install();
  winsim::ProcessSpec user_desc;
  user_desc.user_sid = L"S-1-5-21-1-2-3-1001";
  winsim::Process& user = m.create_process(user_desc);
  for (DWORD access : {kRemovalAccess, static_cast<DWORD>(PRINTER_ALL_ACCESS), static_cast<DWORD>(GENERIC_ALL),
                       static_cast<DWORD>(DELETE)}) {
    SCOPED_TRACE(access);
    {
      winsim::Machine::AsProcess as(m, user);
      DWORD error = 0;
      EXPECT_EQ(open(access, &error), nullptr);
      EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
    HANDLE printer = open(access);
    ASSERT_NE(printer, nullptr);
    ClosePrinter(printer);
  }
  winsim::Machine::AsProcess as(m, user);
  HANDLE printer = open(PRINTER_ACCESS_USE);
  ASSERT_NE(printer, nullptr);
  ClosePrinter(printer);
  EXPECT_NE(delete_driver(), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(SpoolerRemoval, QueueWithJobsStaysPendingDeletionUntilPurged) {
  winsim::VirtualPrinterSetup setup;
  setup.queue_jobs = 2;
  install(setup);
  HANDLE printer = open(kRemovalAccess);
  ASSERT_NE(printer, nullptr);
  // Paused with jobs, it refuses deletion.
  ASSERT_TRUE(SetPrinterW(printer, 0, nullptr, PRINTER_CONTROL_PAUSE));
  EXPECT_FALSE(DeletePrinter(printer));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ASSERT_TRUE(SetPrinterW(printer, 0, nullptr, PRINTER_CONTROL_RESUME));
  ASSERT_TRUE(DeletePrinter(printer));
  // Deleting again changes nothing.
  EXPECT_TRUE(DeletePrinter(printer));
  Sleep(60000);
  DWORD status = 0, jobs = 0;
  ASSERT_TRUE(queue_info(&status, &jobs, nullptr));
  EXPECT_EQ(status & PRINTER_STATUS_PENDING_DELETION, static_cast<DWORD>(PRINTER_STATUS_PENDING_DELETION));
  EXPECT_EQ(jobs, 2u);

  ASSERT_TRUE(SetPrinterW(printer, 0, nullptr, PRINTER_CONTROL_PURGE));
  EXPECT_FALSE(queue_info(&status, &jobs, nullptr));
  // The handle names a queue that is gone; closing it still works.
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterW(printer, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_TRUE(ClosePrinter(printer));
}

TEST_F(SpoolerRemoval, DelayedDeletionKeepsTheQueueListedAndOpenable) {
  winsim::VirtualPrinterSetup setup;
  setup.queue_deletion_delay_ms = 2000;
  install(setup);
  HANDLE printer = open(kRemovalAccess);
  ASSERT_TRUE(DeletePrinter(printer));
  ClosePrinter(printer);

  Sleep(1999);
  DWORD needed = 0, count = 0;
  EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
  EXPECT_GT(needed, 0u);
  DWORD status = 0;
  ASSERT_TRUE(queue_info(&status, nullptr, nullptr));
  EXPECT_NE(status & PRINTER_STATUS_PENDING_DELETION, 0u);

  Sleep(1);
  EXPECT_FALSE(queue_info(&status, nullptr, nullptr));
  EXPECT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count));
  EXPECT_EQ(count, 0u);
}

TEST_F(SpoolerRemoval, ReplacementQueueAppearsUnderTheNameAndOldHandlesDoNotReachIt) {
  winsim::VirtualPrinterSetup setup;
  setup.replacement_queue_port = L"LPT1:";
  install(setup);
  HANDLE printer = open(kRemovalAccess);
  ASSERT_TRUE(DeletePrinter(printer));

  std::wstring port;
  ASSERT_TRUE(queue_info(nullptr, nullptr, &port));
  EXPECT_EQ(port, L"LPT1:");
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterW(printer, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(DeletePrinter(printer));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  ClosePrinter(printer);
  // The replacement is an ordinary queue: deleting it leaves no queue of that name.
  printer = open(kRemovalAccess);
  ASSERT_TRUE(DeletePrinter(printer));
  ClosePrinter(printer);
  EXPECT_FALSE(queue_info(nullptr, nullptr, &port));
}

TEST_F(SpoolerRemoval, SetPrinterAnswersItsContract) {
  install();
  HANDLE printer = open(kRemovalAccess);
  ASSERT_NE(printer, nullptr);
  DWORD status_value = 0;
  struct Case {
    DWORD level;
    LPBYTE info;
    DWORD command;
    DWORD error;
  } cases[] = {
      {2, nullptr, PRINTER_CONTROL_PURGE, ERROR_INVALID_PARAMETER},
      {0, nullptr, 0, ERROR_INVALID_PRINTER_COMMAND},
      {0, nullptr, 9, ERROR_INVALID_PRINTER_COMMAND},
      {0, reinterpret_cast<LPBYTE>(&status_value), PRINTER_CONTROL_PURGE, ERROR_INVALID_PARAMETER},
      {0, nullptr, PRINTER_CONTROL_SET_STATUS, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.level << "/" << c.command);
    EXPECT_FALSE(SetPrinterW(printer, c.level, c.info, c.command));
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_TRUE(SetPrinterW(printer, 0, nullptr, PRINTER_CONTROL_PAUSE));
  DWORD status = 0;
  ASSERT_TRUE(queue_info(&status, nullptr, nullptr));
  EXPECT_EQ(status, static_cast<DWORD>(PRINTER_STATUS_PAUSED));
  EXPECT_TRUE(SetPrinterW(printer, 0, nullptr, PRINTER_CONTROL_RESUME));
  ASSERT_TRUE(queue_info(&status, nullptr, nullptr));
  EXPECT_EQ(status, 0u);

  service().set_state(SERVICE_STOPPED);
  EXPECT_FALSE(SetPrinterW(printer, 0, nullptr, PRINTER_CONTROL_PURGE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(RPC_S_SERVER_UNAVAILABLE));
  EXPECT_FALSE(DeletePrinter(printer));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(RPC_S_SERVER_UNAVAILABLE));
  service().set_state(SERVICE_RUNNING);
  EXPECT_FALSE(SetPrinterW(printer, 0, nullptr, PRINTER_CONTROL_PURGE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_TRUE(ClosePrinter(printer));
}

TEST_F(SpoolerRemoval, DriverDeletionAnswersItsContract) {
  winsim::VirtualPrinterSetup setup;
  setup.second_driver = true;  // version 4 beside version 3
  install(setup);
  struct Case {
    const char* name;
    DWORD flags;
    DWORD version;
    const wchar_t* environment;
    DWORD error;
  } cases[] = {
      {"unknown environment", 0, 0, L"Windows 95", ERROR_INVALID_ENVIRONMENT},
      {"unknown flag", 8, 0, L"Windows x64", ERROR_INVALID_PARAMETER},
      {"no such version", DPD_DELETE_SPECIFIC_VERSION, 2, L"Windows x64", ERROR_UNKNOWN_PRINTER_DRIVER},
      {"another environment", 0, 0, L"Windows NT x86", ERROR_UNKNOWN_PRINTER_DRIVER},
      {"a queue uses it", 0, 0, L"Windows x64", ERROR_PRINTER_DRIVER_IN_USE},
      {"the default environment, in use", 0, 0, nullptr, ERROR_PRINTER_DRIVER_IN_USE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(delete_driver(c.flags, c.version, c.environment), c.error);
  }
  ASSERT_TRUE(m.component<winsim::Spooler>().remove_queue(L"ZELT Printer"));
  // One version goes, the other stays listed.
  EXPECT_EQ(delete_driver(DPD_DELETE_SPECIFIC_VERSION, 4), 0u);
  ASSERT_EQ(m.component<winsim::Spooler>().drivers().size(), 1u);
  EXPECT_EQ(m.component<winsim::Spooler>().drivers()[0].version, 3u);
  // Without a file flag the driver's files stay; the driver is gone.
  EXPECT_EQ(delete_driver(), 0u);
  EXPECT_EQ(delete_driver(), static_cast<DWORD>(ERROR_UNKNOWN_PRINTER_DRIVER));
  EXPECT_TRUE(winsim::file_system(m).exists(L"C:\\Windows\\system32\\spool\\drivers\\x64\\3\\PSCRIPT5.DLL"));

  service().set_state(SERVICE_STOPPED);
  EXPECT_EQ(delete_driver(), static_cast<DWORD>(RPC_S_SERVER_UNAVAILABLE));
}

TEST_F(SpoolerRemoval, DriverFilesGoWithTheFileFlag) {
  install();
  ASSERT_TRUE(m.component<winsim::Spooler>().remove_queue(L"ZELT Printer"));
  EXPECT_EQ(delete_driver(DPD_DELETE_UNUSED_FILES), 0u);
  EXPECT_FALSE(winsim::file_system(m).exists(L"C:\\Windows\\system32\\spool\\drivers\\x64\\3\\PSCRIPT5.DLL"));
  EXPECT_FALSE(winsim::file_system(m).exists(L"C:\\Windows\\system32\\spool\\drivers\\x64\\3\\pscript.ntf"));
}

TEST(SpoolerDriverRemoval, DriverStaysInUseForTheScriptedRestartsAfterItsQueueWent) {
  struct Case {
    int restarts;
    int still_in_use_after;  // restarts that still find it in use
  } cases[] = {{-1, -1}, {0, 0}, {1, 1}, {2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.restarts);
    winsim::Machine machine;
    winsim::VirtualPrinterSetup setup;
    setup.driver_in_use_restarts = c.restarts;
    winsim::install_virtual_printer(machine, setup);
    auto& spooler = machine.component<winsim::ServiceControlManager>().spooler();
    HANDLE printer = nullptr;
    std::wstring name = L"ZELT Printer";
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, kRemovalAccess};
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer, &defaults));
    ASSERT_TRUE(DeletePrinter(printer));
    ClosePrinter(printer);
    for (int restart = 0; restart <= c.still_in_use_after; ++restart) {
      if (restart > 0) {
        spooler.set_state(SERVICE_STOPPED);
        spooler.set_state(SERVICE_RUNNING);
      }
      EXPECT_EQ(delete_driver(), static_cast<DWORD>(ERROR_PRINTER_DRIVER_IN_USE)) << "after restart " << restart;
    }
    if (c.still_in_use_after >= 0) {
      spooler.set_state(SERVICE_STOPPED);
      spooler.set_state(SERVICE_RUNNING);
    }
    EXPECT_EQ(delete_driver(), 0u);
  }
}

TEST_F(SpoolerRemoval, BusyDriverAnswersBusyTheScriptedNumberOfTimes) {
  winsim::VirtualPrinterSetup setup;
  setup.with_queue = false;
  setup.driver_busy_answers = 2;
  install(setup);
  EXPECT_EQ(delete_driver(), static_cast<DWORD>(ERROR_BUSY));
  EXPECT_EQ(delete_driver(), static_cast<DWORD>(ERROR_BUSY));
  EXPECT_EQ(delete_driver(), 0u);
}

TEST_F(SpoolerRemoval, RunningSpoolerHoldsItsMonitorDllMapped) {
  install();
  // The monitor DLL is mapped; the UI DLL is not the spooler's.
  EXPECT_EQ(delete_file(kPortDll), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(delete_file(kPortUiDll), 0u);
  // The mapping follows the file: renamed, it still cannot be deleted.
  const std::wstring renamed = L"C:\\Windows\\system32\\ZELTPort.old";
  ASSERT_TRUE(MoveFileExW(kPortDll.c_str(), renamed.c_str(), 0));
  EXPECT_EQ(delete_file(renamed), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ASSERT_TRUE(MoveFileExW(renamed.c_str(), kPortDll.c_str(), 0));

  service().set_state(SERVICE_STOPPED);
  EXPECT_EQ(delete_file(kPortDll), 0u);
}

TEST_F(SpoolerRemoval, MonitorDllsStayLockedForTheScriptedTimeAfterTheStop) {
  winsim::VirtualPrinterSetup setup;
  setup.monitor_dlls_locked_after_stop_ms = 2000;
  install(setup);
  service().stop = {500, 1000};
  service().begin_stop();
  Sleep(500);
  ASSERT_EQ(service().state(), static_cast<DWORD>(SERVICE_STOPPED));
  EXPECT_EQ(delete_file(kPortDll), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  Sleep(1999);
  EXPECT_EQ(delete_file(kPortDll), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  Sleep(1);
  EXPECT_EQ(delete_file(kPortDll), 0u);
}

TEST_F(SpoolerRemoval, MonitorKeyDeletionFreesItsDllOnlyAtTheNextStart) {
  install();
  auto& registry = m.component<winsim::Registry>();
  const std::wstring key = L"HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\ZELT Port Monitor";
  // While the spooler runs the key's deletion changes nothing.
  ASSERT_TRUE(registry.delete_key(key));
  EXPECT_EQ(delete_file(kPortDll), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_NE(m.component<winsim::Spooler>().find_monitor(L"ZELT Port Monitor"), nullptr);
  restart();
  EXPECT_EQ(m.component<winsim::Spooler>().find_monitor(L"ZELT Port Monitor"), nullptr);
  EXPECT_TRUE(m.component<winsim::Spooler>().ports().empty());
  EXPECT_EQ(delete_file(kPortDll), 0u);
}

}  // namespace
