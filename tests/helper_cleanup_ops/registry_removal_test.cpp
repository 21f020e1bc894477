#include <functional>
#include <string>

#include "cleanup_ops_fixture.h"
#include "virtual_printer/port_monitor_removal.h"
#include "virtual_printer/run_value_removal.h"

namespace virtual_printer {
namespace {

class RegistryRemovalTest : public CleanupOpsTest {};

TEST_F(RegistryRemovalTest, RunValueGoesAndTheRestOfTheKeyStays) {
  install();
  registry().set_string(kRunKey, L"Other", L"C:\\other.exe");
  EXPECT_TRUE(ops().DeleteRunValue());
  EXPECT_EQ(registry().value(kRunKey, kRunValueName), nullptr);
  EXPECT_EQ(registry().string_value(kRunKey, L"Other"), L"C:\\other.exe");
  EXPECT_EQ(lines(), Lines{});
  EXPECT_EQ(open_handles(), 0u);
}

TEST_F(RegistryRemovalTest, MonitorKeyGoesWithEverythingBelowIt) {
  install();
  registry().create_key(std::wstring(kMonitorKey) + L"\\Ports");
  registry().create_key(L"HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Other Monitor");
  EXPECT_TRUE(ops().DeletePortMonitor());
  EXPECT_FALSE(registry().key_exists(kMonitorKey));
  EXPECT_TRUE(registry().key_exists(L"HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Other Monitor"));
  EXPECT_EQ(lines(), Lines{});
  EXPECT_EQ(open_handles(), 0u);
}

TEST_F(RegistryRemovalTest, AbsentPiecesAreRemovedAlready) {
  struct Case {
    const char* name;
    std::function<void(RegistryRemovalTest&)> build;
  };
  const Case cases[] = {
      {"nothing installed", [](auto&) {}},
      {"Run key missing", [](auto& t) { t.registry().delete_key(kRunKey); }},
      {"monitors key missing",
       [](auto& t) { t.registry().delete_key(L"HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_machine();
    c.build(*this);
    EXPECT_TRUE(ops().DeleteRunValue());
    EXPECT_TRUE(ops().DeletePortMonitor());
    EXPECT_EQ(lines(), Lines{});
  }
}

TEST_F(RegistryRemovalTest, FailuresAreReportedAndLeaveThePieces) {
  struct Case {
    const char* name;
    const char* function;
    std::function<bool(RegistryRemovalTest&)> act;
    std::wstring line;
  };
  const Case cases[] = {
      {"Run key open", "RegOpenKeyExW", [](auto& t) { return t.ops().DeleteRunValue(); },
       FailureLine(kOpenRunKeyStep, 5)},
      {"Run value", "RegDeleteValueW", [](auto& t) { return t.ops().DeleteRunValue(); },
       FailureLine(kDeleteRunValueStep, 5)},
      {"monitors key open", "RegOpenKeyExW", [](auto& t) { return t.ops().DeletePortMonitor(); },
       FailureLine(kOpenMonitorsKeyStep, 5)},
      {"monitor tree", "RegDeleteTreeW", [](auto& t) { return t.ops().DeletePortMonitor(); },
       FailureLine(kDeleteMonitorKeyStep, 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_machine();
    install();
    machine().faults().fail_nth(c.function, 1, ERROR_ACCESS_DENIED);
    EXPECT_FALSE(c.act(*this));
    EXPECT_EQ(lines(), Lines{c.line});
    EXPECT_NE(registry().value(kRunKey, kRunValueName), nullptr);
    EXPECT_TRUE(registry().key_exists(kMonitorKey));
  }
}

}  // namespace
}  // namespace virtual_printer
