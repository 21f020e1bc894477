#include <cstring>
#include <string>
#include <vector>

#include <winsim/registry.h>

#include "inspection_fixture.h"
#include "virtual_printer/contract.h"
#include "virtual_printer/inspect_queue.h"
#include "virtual_printer/inspect_queue_consumers.h"
#include "virtual_printer/inspect_registry_probe.h"
#include "virtual_printer/inspect_run_value.h"

namespace virtual_printer {
namespace {

constexpr wchar_t kRunKeyModelPath[] = L"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// UTF-16LE bytes of `text`, with the terminator when asked.
std::vector<uint8_t> Utf16Bytes(const std::wstring& text, bool terminated) {
  std::vector<uint8_t> bytes;
  for (wchar_t c : text) {
    bytes.push_back(static_cast<uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<uint8_t>((c >> 8) & 0xFF));
  }
  if (terminated) bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

class ComponentInspectionTest : public InspectionTest {
 protected:
  winsim::Registry& registry() { return machine().component<winsim::Registry>(); }
};

TEST_F(ComponentInspectionTest, RunValueText) {
  struct Case {
    const char* name;
    DWORD type;
    std::wstring text;
    Inspection expected;
  };
  const Case cases[] = {
      {"the tray quoted", REG_SZ, L"\"C:\\Program Files\\ZELT\\zelttray.exe\"", Inspection::kConforming},
      {"another spelling of the same path", REG_SZ, L"\"c:/program files/zelt/ZELTTRAY.EXE\"",
       Inspection::kConforming},
      {"expandable text, taken as written", REG_EXPAND_SZ, L"\"C:\\Program Files\\ZELT\\zelttray.exe\"",
       Inspection::kConforming},
      {"not expanded", REG_EXPAND_SZ, L"\"%ProgramFiles%\\ZELT\\zelttray.exe\"", Inspection::kMismatch},
      {"unquoted, split at the blank", REG_SZ, L"C:\\Program Files\\ZELT\\zelttray.exe", Inspection::kMismatch},
      {"the tray with an argument", REG_SZ, L"\"C:\\Program Files\\ZELT\\zelttray.exe\" /x", Inspection::kMismatch},
      // Split as a command line, empty text would name the helper's own program.
      {"empty", REG_SZ, L"", Inspection::kMismatch},
      {"a list of texts", REG_MULTI_SZ, L"\"C:\\Program Files\\ZELT\\zelttray.exe\"", Inspection::kMismatch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_machine();
    std::vector<uint8_t> data = Utf16Bytes(c.text, true);
    if (c.type == REG_MULTI_SZ) data.insert(data.end(), {0, 0});
    registry().set_value(kRunKeyModelPath, kRunValueName, c.type, data);
    EXPECT_EQ(InspectRunValue(kTarget, reporter()), c.expected);
    EXPECT_EQ(lines(), Lines{});
  }
}

TEST_F(ComponentInspectionTest, RunValueMalformedOrMissing) {
  EXPECT_EQ(InspectRunValue(kTarget, reporter()), Inspection::kAbsent);
  registry().set_value(kRunKeyModelPath, kRunValueName, REG_SZ,
                       Utf16Bytes(L"\"C:\\Program Files\\ZELT\\zelttray.exe\"", false));
  EXPECT_EQ(InspectRunValue(kTarget, reporter()), Inspection::kMismatch);  // no terminator
  EXPECT_EQ(lines(), Lines{});

  // Too large to be a registry text: an inspection error with 13.
  registry().set_value(kRunKeyModelPath, kRunValueName, REG_SZ, std::vector<uint8_t>(65538, 0x41));
  EXPECT_EQ(InspectRunValue(kTarget, reporter()), Inspection::kFailed);
  EXPECT_EQ(lines(), Lines{FailureLine(L"RegQueryValueExW(Run contract size)", 13)});
}

TEST_F(ComponentInspectionTest, RunValueReadFailures) {
  install();
  machine().faults().fail_nth("RegQueryValueExW", 2, ERROR_MORE_DATA);
  EXPECT_EQ(InspectRunValue(kTarget, reporter()), Inspection::kFailed);
  machine().faults().fail_nth("CommandLineToArgvW", 1, ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(InspectRunValue(kTarget, reporter()), Inspection::kFailed);
  EXPECT_EQ(lines(), (Lines{FailureLine(L"RegQueryValueExW(Run contract)", 234),
                            FailureLine(L"CommandLineToArgvW(Run contract)", 8)}));
}

TEST_F(ComponentInspectionTest, QueueListingThePortAmongOthers) {
  winsim::VirtualPrinterSetup setup;
  setup.queue_port = L"LPT1:,  zeltport: ";
  install(setup);
  // The queue itself must print to the port alone, but it is the port's only user.
  EXPECT_EQ(InspectQueue(reporter()), Inspection::kMismatch);
  const QueueConsumers users = InspectQueuesUsingPort(reporter());
  EXPECT_TRUE(users.listed);
  EXPECT_EQ(users.use, QueueUse::kOnlyPrinterQueue);

  fresh_machine();
  setup = {};
  setup.other_queue_uses_port = true;  // "Office Printer" on "LPT1:, zeltport:"
  install(setup);
  EXPECT_EQ(InspectQueuesUsingPort(reporter()).use, QueueUse::kOtherQueue);
  EXPECT_EQ(InspectQueuesUsingDriver(reporter()).use, QueueUse::kOnlyPrinterQueue);

  fresh_machine();
  const QueueConsumers none = InspectQueuesUsingDriver(reporter());
  EXPECT_TRUE(none.listed);
  EXPECT_EQ(none.use, QueueUse::kNone);
  EXPECT_EQ(lines(), Lines{});
}

TEST_F(ComponentInspectionTest, RegistryProbeLooksInTheViewAskedFor) {
  install();
  EXPECT_EQ(ProbeRegistryKey(HKEY_LOCAL_MACHINE, kOwnerMarkerKeyPath, KEY_WOW64_64KEY, reporter()), Probe::kPresent);
  EXPECT_EQ(ProbeRegistryKey(HKEY_LOCAL_MACHINE, kOwnerMarkerKeyPath, KEY_WOW64_32KEY, reporter()), Probe::kAbsent);
  machine().faults().fail_nth("RegOpenKeyExW", 1, ERROR_ACCESS_DENIED);
  EXPECT_EQ(ProbeRegistryKey(HKEY_LOCAL_MACHINE, kOwnerMarkerKeyPath, KEY_WOW64_64KEY, reporter()), Probe::kFailed);
  EXPECT_EQ(lines(), Lines{FailureLine(L"RegOpenKeyExW(component probe)", 5)});
}

}  // namespace
}  // namespace virtual_printer
