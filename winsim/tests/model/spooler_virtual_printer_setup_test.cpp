/*
 * Checks the simulated virtual-printer installer from three sides: a full install whose spooler
 * objects, registry values and files are read back through the Win32 enumeration calls, a table of
 * setup knobs that each change one piece, and machine descriptions in JSON that set queue, driver
 * and monitor removal behaviour. Each test builds its own Machine, and every check reads state
 * through components fetched from that Machine. The enumerate helper carries the size-then-fill
 * pattern that the spooler Enum* calls need.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <winsim/filesystem.h>
#include <winsim/machine.h>
#include <winsim/registry.h>
#include <winsim/scenario.h>
#include <winsim/services.h>
#include <winsim/spooler.h>
#include <winsim/virtual_printer_setup.h>
#include <winspool.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The monitor key is also checked for its shape: exactly one value and no subkeys.
const std::wstring kMonitorKey = L"HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\ZELT Port Monitor";
const std::wstring kOwnerKey = L"HKLM\\SOFTWARE\\ZELT\\VirtualPrinter";

// Calls an Enum* function twice: once with no buffer to learn the byte size, then with a buffer of
// that size. The second call overwrites count with the number of records it returned.
template <class Record>
std::vector<BYTE> enumerate(const std::function<BOOL(LPBYTE, DWORD, LPDWORD, LPDWORD)>& call, DWORD& count) {
  DWORD needed = 0;
  // The return value is ignored on purpose, because a call with a zero-size buffer is expected to
  // fail while still reporting the size it needs.
  call(nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  EXPECT_TRUE(call(buffer.data(), needed, &needed, &count));
  return buffer;
}

// Installs with the default setup, restarts the spooler, then checks every spooler object,
// registry value and file the install should leave behind.
TEST(VirtualPrinterSetup, InstallsAConformingPrinterThatSurvivesASpoolerRestart) {
  winsim::Machine m;
  winsim::install_virtual_printer(m);
  // Monitors are loaded from the registry at start: the installed key must carry it.
  auto& service = m.component<winsim::ServiceControlManager>().spooler();
  // Every check below runs after the restart, so each object must come back from persisted state
  // and not just from memory.
  service.set_state(SERVICE_STOPPED);
  service.set_state(SERVICE_RUNNING);

  DWORD count = 0;
  auto printers = enumerate<PRINTER_INFO_2W>(
      [](LPBYTE b, DWORD s, LPDWORD n, LPDWORD r) { return EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, b, s, n, r); },
      count);
  // Each count is asserted before its buffer is cast and read, so an empty result stops the test
  // instead of reading a zero-length buffer.
  ASSERT_EQ(count, 1u);
  const auto& queue = *reinterpret_cast<PRINTER_INFO_2W*>(printers.data());
  EXPECT_STREQ(queue.pPrinterName, L"ZELT Printer");
  EXPECT_STREQ(queue.pPortName, L"ZELTPort:");
  EXPECT_STREQ(queue.pDriverName, L"ZELT Printer Driver");
  // The queue must be neither shared nor a network printer; the mask tests both bits at once.
  EXPECT_EQ(queue.Attributes & (PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_NETWORK), 0u);

  auto drivers = enumerate<DRIVER_INFO_8W>(
      [](LPBYTE b, DWORD s, LPDWORD n, LPDWORD r) { return EnumPrinterDriversW(nullptr, nullptr, 8, b, s, n, r); },
      count);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(reinterpret_cast<DRIVER_INFO_8W*>(drivers.data())->cVersion, 3u);

  auto ports = enumerate<PORT_INFO_2W>(
      [](LPBYTE b, DWORD s, LPDWORD n, LPDWORD r) { return EnumPortsW(nullptr, 2, b, s, n, r); }, count);
  ASSERT_EQ(count, 1u);
  EXPECT_STREQ(reinterpret_cast<PORT_INFO_2W*>(ports.data())->pMonitorName, L"ZELT Port Monitor");

  auto monitors = enumerate<MONITOR_INFO_2W>(
      [](LPBYTE b, DWORD s, LPDWORD n, LPDWORD r) { return EnumMonitorsW(nullptr, 2, b, s, n, r); }, count);
  ASSERT_EQ(count, 1u);
  const auto& monitor = *reinterpret_cast<MONITOR_INFO_2W*>(monitors.data());
  EXPECT_STREQ(monitor.pEnvironment, L"Windows x64");
  EXPECT_STREQ(monitor.pDLLName, L"ZELTPort.dll");

  auto& registry = m.component<winsim::Registry>();
  const winsim::RegistryKey* key = registry.find_key(kMonitorKey);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->values().size(), 1u);
  EXPECT_TRUE(key->subkeys().empty());
  // The Run value must be the quoted executable path with nothing after it. The knob case with an
  // argument shows that the installer can append one.
  EXPECT_EQ(registry.string_value(L"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", L"ZELTTray"),
            L"\"C:\\Program Files\\ZELT\\zelttray.exe\"");
  EXPECT_EQ(registry.string_value(kOwnerKey, L"OwnerInstallPath"), L"C:\\Program Files\\ZELT");
  EXPECT_EQ(registry.dword_value(kOwnerKey, L"Installed"), 1u);
  EXPECT_EQ(registry.string_value(kOwnerKey, L"Version"), L"1.0.0");
  // The owner marker must exist only in the 64-bit registry view and not under WOW6432Node.
  EXPECT_FALSE(registry.key_exists(L"HKLM\\SOFTWARE\\WOW6432Node\\ZELT\\VirtualPrinter"));

  auto& fs = m.component<winsim::FileSystem>();
  for (const wchar_t* file : {L"C:\\Windows\\system32\\ZELTPort.dll", L"C:\\Windows\\system32\\ZELTPortUI.dll",
                              L"C:\\Program Files\\ZELT\\zelttray.exe", L"C:\\Program Files\\ZELT\\gsdll64.dll"}) {
    SCOPED_TRACE(winsim::to_utf8(file));
    // The assert stops the loop before the optional is dereferenced on the next line.
    ASSERT_TRUE(fs.attributes(file).has_value());
    EXPECT_EQ(*fs.attributes(file) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  }
  auto package = fs.list(L"C:\\Program Files\\ZELT\\driver");
  // The listing is sorted first, so the comparison does not depend on the order the file system
  // returns.
  std::sort(package.begin(), package.end());
  EXPECT_EQ(package, (std::vector<std::wstring>{L"ZELTPSDriver.cat", L"ZELTPSDriver.inf", L"ZELTPSDriver.ppd"}));
}

// Each case sets one field of VirtualPrinterSetup and gives a predicate that is true only when
// that piece of the install changed as expected.
TEST(VirtualPrinterSetup, EachKnobBreaksItsPiece) {
  struct Case {
    const char* name;
    std::function<void(winsim::VirtualPrinterSetup&)> knob;
    std::function<bool(winsim::Machine&)> broken;
  };
  auto spooler = [](winsim::Machine& m) -> winsim::Spooler& { return m.component<winsim::Spooler>(); };
  const Case cases[] = {
      {"shared queue", [](auto& s) { s.queue_shared = true; },
       [&](auto& m) { return (spooler(m).find_queue(L"ZELT Printer")->attributes & PRINTER_ATTRIBUTE_SHARED) != 0; }},
      {"two drivers", [](auto& s) { s.second_driver = true; },
       [&](auto& m) { return spooler(m).drivers().size() == 2; }},
      {"port with another monitor", [](auto& s) { s.port_monitor = L"Local Port"; },
       [&](auto& m) {
         // The monitor must also exist; if only the port's monitor name changed, the predicate
         // would stay false.
         return spooler(m).ports()[0].monitor == L"Local Port" && spooler(m).find_monitor(L"Local Port");
       }},
      {"monitor key with a subkey", [](auto& s) { s.monitor_key_subkey = true; },
       [](auto& m) { return !m.template component<winsim::Registry>().find_key(kMonitorKey)->subkeys().empty(); }},
      {"run value with an argument", [](auto& s) { s.run_arguments = L"/silent"; },
       [](auto& m) {
         // The template keyword is needed because m is a generic lambda parameter, so component is
         // a dependent member template.
         return m.template component<winsim::Registry>().string_value(
                    L"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", L"ZELTTray") ==
                L"\"C:\\Program Files\\ZELT\\zelttray.exe\" /silent";
       }},
      {"port DLL is a directory", [](auto& s) { s.directories_instead_of_files = {L"ZELTPort.dll"}; },
       [](auto& m) {
         // The predicate is false when the path is missing and true only when it exists with the
         // directory bit set.
         auto a = m.template component<winsim::FileSystem>().attributes(L"C:\\Windows\\system32\\ZELTPort.dll");
         return a && (*a & FILE_ATTRIBUTE_DIRECTORY);
       }},
      {"package directory with a fourth file", [](auto& s) { s.driver_directory_fourth_file = true; },
       [](auto& m) {
         // The default install leaves three files in this directory, so a count of four shows the
         // knob took effect.
         return m.template component<winsim::FileSystem>().list(L"C:\\Program Files\\ZELT\\driver").size() == 4;
       }},
      {"owner marker in the 32-bit view", [](auto& s) { s.owner_marker_32bit = true; },
       [](auto& m) {
         return m.template component<winsim::Registry>().key_exists(
             L"HKLM\\SOFTWARE\\WOW6432Node\\ZELT\\VirtualPrinter");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh Machine and setup per case keep one knob from leaking into the next case's check.
    winsim::Machine m;
    winsim::VirtualPrinterSetup setup;
    c.knob(setup);
    winsim::install_virtual_printer(m, setup);
    EXPECT_TRUE(c.broken(m));
  }
}

// The description sets removal behaviour: jobs left in the queue, a delayed deletion that brings
// back a replacement queue, driver restart and busy counts, and a lock on the monitor DLL after
// stop.
TEST(VirtualPrinterSetup, DescriptionStatesTheRemovalKnobs) {
  winsim::Machine m;
  winsim::apply_machine_description(m, nlohmann::json::parse(R"({
    "virtual_printer": { "queue_jobs": 4, "queue_deletion_delay_ms": 1500, "replacement_queue_port": "LPT1:",
                         "driver_in_use_restarts": 1, "driver_busy_answers": 2,
                         "monitor_dlls_locked_after_stop_ms": 2000 }
  })"));
  auto& spooler = m.component<winsim::Spooler>();
  const winsim::PrintQueue* queue = spooler.find_queue(L"ZELT Printer");
  ASSERT_NE(queue, nullptr);
  EXPECT_EQ(queue->jobs, 4u);
  EXPECT_EQ(queue->deletion_delay_ms, 1500u);
  ASSERT_EQ(spooler.drivers().size(), 1u);
  EXPECT_EQ(spooler.drivers()[0].in_use_restarts, 1);
  EXPECT_EQ(spooler.drivers()[0].busy_answers, 2u);

  // The replacement and the lingering DLL show only in what the spooler does.
  ASSERT_TRUE(spooler.purge_jobs(L"ZELT Printer"));
  ASSERT_TRUE(spooler.delete_queue(L"ZELT Printer"));
  // Waiting 1500 ms matches queue_deletion_delay_ms, after which the replacement queue on LPT1:
  // has appeared under the same name.
  Sleep(1500);
  ASSERT_NE(spooler.find_queue(L"ZELT Printer"), nullptr);
  EXPECT_EQ(spooler.find_queue(L"ZELT Printer")->port_name, L"LPT1:");
  m.component<winsim::ServiceControlManager>().spooler().set_state(SERVICE_STOPPED);
  // For 2000 ms after the stop, set by monitor_dlls_locked_after_stop_ms, the port DLL cannot be
  // deleted; after the wait the same delete succeeds.
  EXPECT_FALSE(DeleteFileW(L"C:\\Windows\\system32\\ZELTPort.dll"));
  Sleep(2000);
  EXPECT_TRUE(DeleteFileW(L"C:\\Windows\\system32\\ZELTPort.dll"));

  // An unknown key in the virtual_printer section is rejected with invalid_argument instead of
  // being ignored.
  EXPECT_THROW(winsim::apply_machine_description(m, nlohmann::json::parse(R"({"virtual_printer": {"queue_job": 1}})")),
               std::invalid_argument);
}

// The same removal behaviour can be scripted for any queue through the spooler section: drivers,
// queues and replacements are listed separately and linked by name.
TEST(VirtualPrinterSetup, DescriptionStatesSpoolerRemovalScripts) {
  winsim::Machine m;
  winsim::apply_machine_description(m, nlohmann::json::parse(R"({
    "spooler": {
      "drivers": [ { "name": "Office Driver", "in_use_restarts": 0, "busy_answers": 1 } ],
      "queues": [ { "name": "Office", "port": "LPT1:", "driver": "Office Driver", "jobs": 2,
                    "deletion_delay_ms": 700 } ],
      "replacements": [ { "name": "Office", "port": "LPT2:", "driver": "Office Driver" } ]
    }
  })"));
  auto& spooler = m.component<winsim::Spooler>();
  EXPECT_EQ(spooler.find_queue(L"Office")->jobs, 2u);
  EXPECT_EQ(spooler.find_queue(L"Office")->deletion_delay_ms, 700u);
  EXPECT_EQ(spooler.drivers()[0].in_use_restarts, 0);
  EXPECT_EQ(spooler.drivers()[0].busy_answers, 1u);
  spooler.purge_jobs(L"Office");
  spooler.delete_queue(L"Office");
  // After the 700 ms deletion delay, the replacement entry puts an Office queue back on LPT2: in
  // place of the original on LPT1:.
  Sleep(700);
  EXPECT_EQ(spooler.find_queue(L"Office")->port_name, L"LPT2:");
}

}  // namespace
