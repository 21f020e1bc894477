#include <gtest/gtest.h>
#include <windows.h>
#include <winsim/machine.h>
#include <winsim/registry.h>
#include <winsim/services.h>
#include <winsim/spooler.h>
#include <winspool.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

class SpoolerModel : public ::testing::Test {
 protected:
  SpoolerModel() {
    winsim::PrintQueue queue;
    queue.name = L"ZELT Printer";
    queue.port_name = L"ZELTPort:";
    queue.driver_name = L"ZELT Printer Driver";
    queue.comment = L"virtual";
    spooler().add_queue(queue);
    queue.name = L"Office";
    queue.port_name = L"LPT1:, ZELTPort:";
    queue.driver_name = L"Office Driver";
    queue.share_name = L"office";
    queue.attributes |= PRINTER_ATTRIBUTE_SHARED;
    spooler().add_queue(queue);

    winsim::PrinterDriver driver;
    driver.name = L"ZELT Printer Driver";
    driver.driver_path = L"C:\\Windows\\system32\\spool\\DRIVERS\\x64\\3\\PSCRIPT5.DLL";
    driver.data_file = L"C:\\Windows\\system32\\spool\\DRIVERS\\x64\\3\\ZELTPSDriver.ppd";
    driver.config_file = L"C:\\Windows\\system32\\spool\\DRIVERS\\x64\\3\\PS5UI.DLL";
    driver.dependent_files = {L"ps_schm.gdl", L"pscript.ntf"};
    spooler().add_driver(driver);
    driver.name = L"Old Driver";
    driver.environment = L"Windows NT x86";
    driver.version = 2;
    driver.dependent_files.clear();
    spooler().add_driver(driver);

    spooler().add_monitor({L"ZELT Port Monitor", L"Windows x64", L"ZELTPort.dll"});
    spooler().add_monitor({L"Local Port", L"Windows x64", L"localspl.dll"});
    spooler().add_port({L"ZELTPort:", L"ZELT Port Monitor", L"ZELT port", PORT_TYPE_WRITE});
    spooler().add_port({L"LPT1:", L"Local Port", L"Local Port", PORT_TYPE_WRITE | PORT_TYPE_READ});
  }

  winsim::Spooler& spooler() { return m.component<winsim::Spooler>(); }
  winsim::Service& service() { return m.component<winsim::ServiceControlManager>().spooler(); }

  winsim::Machine m;
};

// One enumeration as the product calls it: (buffer, size, needed, returned) → BOOL.
using Enumerate = std::function<BOOL(LPBYTE, DWORD, LPDWORD, LPDWORD)>;

struct EnumerationCase {
  const char* name;
  Enumerate call;
  size_t record_size;
  DWORD count;
};

std::vector<EnumerationCase> enumerations() {
  return {
      {"printers",
       [](LPBYTE b, DWORD s, LPDWORD n, LPDWORD r) {
         return EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, b, s, n, r);
       },
       sizeof(PRINTER_INFO_2W), 2},
      {"drivers level 2",
       [](LPBYTE b, DWORD s, LPDWORD n, LPDWORD r) { return EnumPrinterDriversW(nullptr, nullptr, 2, b, s, n, r); },
       sizeof(DRIVER_INFO_2W), 1},
      {"drivers level 8",
       [](LPBYTE b, DWORD s, LPDWORD n, LPDWORD r) { return EnumPrinterDriversW(nullptr, nullptr, 8, b, s, n, r); },
       sizeof(DRIVER_INFO_8W), 1},
      {"ports", [](LPBYTE b, DWORD s, LPDWORD n, LPDWORD r) { return EnumPortsW(nullptr, 2, b, s, n, r); },
       sizeof(PORT_INFO_2W), 2},
      {"monitors", [](LPBYTE b, DWORD s, LPDWORD n, LPDWORD r) { return EnumMonitorsW(nullptr, 2, b, s, n, r); },
       sizeof(MONITOR_INFO_2W), 2},
  };
}

TEST_F(SpoolerModel, EnumerationsFollowTheTwoCallSizeProtocol) {
  for (const auto& c : enumerations()) {
    SCOPED_TRACE(c.name);
    DWORD needed = 0;
    DWORD returned = 99;
    EXPECT_FALSE(c.call(nullptr, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(returned, 0u);
    ASSERT_GT(needed, c.record_size * c.count);

    // One byte short is still too small, and the count stays 0.
    std::vector<BYTE> buffer(needed);
    DWORD again = 0;
    returned = 99;
    EXPECT_FALSE(c.call(buffer.data(), needed - 1, &again, &returned));
    EXPECT_EQ(again, needed);
    EXPECT_EQ(returned, 0u);

    ASSERT_TRUE(c.call(buffer.data(), needed, &again, &returned));
    EXPECT_EQ(returned, c.count);
    EXPECT_EQ(again, needed);
  }
}

TEST_F(SpoolerModel, StringsArePackedAfterTheArrayInsideTheCallersBuffer) {
  std::vector<BYTE> buffer(4096);
  DWORD needed = 0;
  DWORD returned = 0;
  ASSERT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), 4096, &needed, &returned));
  ASSERT_EQ(returned, 2u);
  auto* printers = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
  const BYTE* strings_begin = buffer.data() + 2 * sizeof(PRINTER_INFO_2W);
  const BYTE* end = buffer.data() + buffer.size();
  for (DWORD i = 0; i < returned; ++i) {
    for (LPWSTR s : {printers[i].pPrinterName, printers[i].pPortName, printers[i].pDriverName}) {
      auto* p = reinterpret_cast<const BYTE*>(s);
      EXPECT_GE(p, strings_begin);
      EXPECT_LT(p, end);
    }
  }
  EXPECT_STREQ(printers[0].pPrinterName, L"ZELT Printer");
  EXPECT_STREQ(printers[0].pPortName, L"ZELTPort:");
  EXPECT_STREQ(printers[0].pDriverName, L"ZELT Printer Driver");
  EXPECT_EQ(printers[0].pShareName, nullptr);
  EXPECT_EQ(printers[0].pServerName, nullptr);
  EXPECT_EQ(printers[0].Attributes, static_cast<DWORD>(PRINTER_ATTRIBUTE_LOCAL));
  EXPECT_STREQ(printers[1].pShareName, L"office");
  EXPECT_STREQ(printers[1].pPortName, L"LPT1:, ZELTPort:");
  EXPECT_EQ(printers[1].Attributes, static_cast<DWORD>(PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_SHARED));
}

TEST_F(SpoolerModel, ConnectionsAndSharedQueuesAreListedOnlyWhenAskedFor) {
  winsim::PrintQueue connection;
  connection.name = L"\\\\server\\Remote";
  connection.port_name = L"ZELTPort:";
  connection.driver_name = L"ZELT Printer Driver";
  connection.attributes = PRINTER_ATTRIBUTE_NETWORK;
  spooler().add_queue(connection);
  auto names = [](DWORD flags) {
    DWORD needed = 0;
    DWORD returned = 0;
    EnumPrintersW(flags, nullptr, 2, nullptr, 0, &needed, &returned);
    std::vector<BYTE> buffer(needed);
    EXPECT_TRUE(EnumPrintersW(flags, nullptr, 2, buffer.data(), needed, &needed, &returned));
    std::vector<std::wstring> result;
    for (DWORD i = 0; i < returned; ++i)
      result.push_back(reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())[i].pPrinterName);
    return result;
  };
  EXPECT_EQ(names(PRINTER_ENUM_LOCAL), (std::vector<std::wstring>{L"ZELT Printer", L"Office"}));
  EXPECT_EQ(names(PRINTER_ENUM_CONNECTIONS), (std::vector<std::wstring>{L"\\\\server\\Remote"}));
  EXPECT_EQ(names(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS),
            (std::vector<std::wstring>{L"ZELT Printer", L"Office", L"\\\\server\\Remote"}));
  EXPECT_EQ(names(PRINTER_ENUM_LOCAL | PRINTER_ENUM_SHARED), (std::vector<std::wstring>{L"Office"}));

  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(connection.name.data(), &printer, nullptr));
  EXPECT_TRUE(ClosePrinter(printer));
}

TEST_F(SpoolerModel, NothingToEnumerateSucceedsWithNothingNeeded) {
  spooler().queues().clear();
  DWORD needed = 5;
  DWORD returned = 5;
  EXPECT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 2, nullptr, 0, &needed, &returned));
  EXPECT_EQ(needed, 0u);
  EXPECT_EQ(returned, 0u);
}

TEST_F(SpoolerModel, DriversAreListedPerEnvironment) {
  auto names = [](LPWSTR environment, DWORD* error) {
    std::vector<std::wstring> result;
    DWORD needed = 0;
    DWORD returned = 0;
    *error = 0;
    if (!EnumPrinterDriversW(nullptr, environment, 8, nullptr, 0, &needed, &returned)) {
      *error = GetLastError();
      if (*error != ERROR_INSUFFICIENT_BUFFER) return result;
    }
    std::vector<BYTE> buffer(needed);
    if (!EnumPrinterDriversW(nullptr, environment, 8, buffer.data(), needed, &needed, &returned)) {
      *error = GetLastError();
      return result;
    }
    *error = 0;
    auto* drivers = reinterpret_cast<DRIVER_INFO_8W*>(buffer.data());
    for (DWORD i = 0; i < returned; ++i) result.push_back(drivers[i].pName);
    return result;
  };
  DWORD error = 0;
  EXPECT_EQ(names(nullptr, &error), std::vector<std::wstring>{L"ZELT Printer Driver"});
  std::wstring all = L"all";
  EXPECT_EQ(names(all.data(), &error), (std::vector<std::wstring>{L"ZELT Printer Driver", L"Old Driver"}));
  std::wstring x86 = L"windows nt x86";
  EXPECT_EQ(names(x86.data(), &error), std::vector<std::wstring>{L"Old Driver"});
  std::wstring bogus = L"Windows 95";
  EXPECT_TRUE(names(bogus.data(), &error).empty());
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_INVALID_ENVIRONMENT));
}

TEST_F(SpoolerModel, DriverLevel8CarriesTheDependentFilesAsAMultiString) {
  DWORD needed = 0;
  DWORD returned = 0;
  EnumPrinterDriversW(nullptr, nullptr, 8, nullptr, 0, &needed, &returned);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(EnumPrinterDriversW(nullptr, nullptr, 8, buffer.data(), needed, &needed, &returned));
  const auto& d = *reinterpret_cast<DRIVER_INFO_8W*>(buffer.data());
  EXPECT_EQ(d.cVersion, 3u);
  EXPECT_STREQ(d.pEnvironment, L"Windows x64");
  EXPECT_STREQ(d.pDataFile, L"C:\\Windows\\system32\\spool\\DRIVERS\\x64\\3\\ZELTPSDriver.ppd");
  ASSERT_NE(d.pDependentFiles, nullptr);
  std::wstring multi(d.pDependentFiles, 25);
  EXPECT_EQ(multi, std::wstring(L"ps_schm.gdl\0pscript.ntf\0\0", 25));
}

TEST_F(SpoolerModel, QueueOpensByNameAndAnswersLevel2) {
  HANDLE printer = nullptr;
  std::wstring missing = L"No Such Printer";
  EXPECT_FALSE(OpenPrinterW(missing.data(), &printer, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));

  std::wstring name = L"zelt printer";
  ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterW(printer, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetPrinterW(printer, 2, buffer.data(), needed, &needed));
  const auto& info = *reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
  EXPECT_STREQ(info.pPrinterName, L"ZELT Printer");
  EXPECT_STREQ(info.pComment, L"virtual");
  EXPECT_FALSE(GetPrinterW(printer, 1, buffer.data(), needed, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
  EXPECT_TRUE(ClosePrinter(printer));
  EXPECT_FALSE(ClosePrinter(printer));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  std::wstring qualified = L"\\\\ZELT-PC\\ZELT Printer";
  ASSERT_TRUE(OpenPrinterW(qualified.data(), &printer, nullptr));
  EXPECT_TRUE(ClosePrinter(printer));
}

TEST_F(SpoolerModel, EveryCallFailsWhileTheSpoolerIsNotRunning) {
  std::wstring name = L"ZELT Printer";
  HANDLE before = nullptr;
  ASSERT_TRUE(OpenPrinterW(name.data(), &before, nullptr));
  for (DWORD state : {SERVICE_STOPPED, SERVICE_START_PENDING, SERVICE_STOP_PENDING}) {
    SCOPED_TRACE(state);
    service().set_state(state);
    for (const auto& c : enumerations()) {
      SCOPED_TRACE(c.name);
      DWORD needed = 0;
      DWORD returned = 0;
      EXPECT_FALSE(c.call(nullptr, 0, &needed, &returned));
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(RPC_S_SERVER_UNAVAILABLE));
    }
    HANDLE printer = nullptr;
    EXPECT_FALSE(OpenPrinterW(name.data(), &printer, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(RPC_S_SERVER_UNAVAILABLE));
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterW(before, 2, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(RPC_S_SERVER_UNAVAILABLE));
  }
  // After a restart the old handle names nothing; it can still be closed.
  service().set_state(SERVICE_RUNNING);
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterW(before, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_TRUE(ClosePrinter(before));
}

TEST_F(SpoolerModel, MonitorsAreReloadedFromTheRegistryWhenTheSpoolerStarts) {
  winsim::Registry& registry = m.component<winsim::Registry>();
  const std::wstring monitors = L"HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors";
  ASSERT_EQ(registry.string_value(monitors + L"\\ZELT Port Monitor", L"Driver"), L"ZELTPort.dll");
  spooler().find_monitor(L"Local Port")->environment = L"Windows NT x86";

  // The key goes while the spooler runs: nothing changes until it starts again.
  ASSERT_TRUE(registry.delete_key(monitors + L"\\ZELT Port Monitor"));
  // A key without a DLL gives no monitor; a new one with a DLL does.
  registry.create_key(monitors + L"\\Broken Monitor");
  registry.set_string(monitors + L"\\Other Monitor", L"Driver", L"C:\\Windows\\System32\\other.dll");
  EXPECT_NE(spooler().find_monitor(L"ZELT Port Monitor"), nullptr);
  service().stop = {1000, 2000};
  service().start = {1000, 2000};
  service().begin_stop();
  Sleep(1000);
  EXPECT_NE(spooler().find_monitor(L"ZELT Port Monitor"), nullptr);
  service().begin_start();
  Sleep(1000);

  DWORD needed = 0;
  DWORD returned = 0;
  EnumPortsW(nullptr, 2, nullptr, 0, &needed, &returned);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(EnumPortsW(nullptr, 2, buffer.data(), needed, &needed, &returned));
  ASSERT_EQ(returned, 1u);
  EXPECT_STREQ(reinterpret_cast<PORT_INFO_2W*>(buffer.data())->pPortName, L"LPT1:");

  EnumMonitorsW(nullptr, 2, nullptr, 0, &needed, &returned);
  buffer.assign(needed, 0);
  ASSERT_TRUE(EnumMonitorsW(nullptr, 2, buffer.data(), needed, &needed, &returned));
  auto* info = reinterpret_cast<MONITOR_INFO_2W*>(buffer.data());
  std::vector<std::wstring> loaded;
  for (DWORD i = 0; i < returned; ++i)
    loaded.push_back(std::wstring(info[i].pName) + L"|" + info[i].pEnvironment + L"|" + info[i].pDLLName);
  std::sort(loaded.begin(), loaded.end());
  EXPECT_EQ(loaded, (std::vector<std::wstring>{L"Local Port|Windows NT x86|localspl.dll",
                                               L"Other Monitor|Windows x64|C:\\Windows\\System32\\other.dll"}));
}

TEST_F(SpoolerModel, RemovingAMonitorTakesItsKeyAndPorts) {
  ASSERT_TRUE(spooler().remove_monitor(L"ZELT Port Monitor"));
  EXPECT_FALSE(m.component<winsim::Registry>().key_exists(
      L"HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\ZELT Port Monitor"));
  ASSERT_EQ(spooler().ports().size(), 1u);
  EXPECT_EQ(spooler().ports()[0].name, L"LPT1:");
}

}  // namespace
