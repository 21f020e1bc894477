#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

#include <winsim/machine.h>
#include <winsim/registry.h>

namespace {

class Key {
 public:
  ~Key() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  HKEY* out() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

std::wstring read_text(HKEY root, const wchar_t* path, const wchar_t* name, REGSAM view = 0) {
  Key key;
  if (RegOpenKeyExW(root, path, 0, KEY_QUERY_VALUE | view, key.out()) != ERROR_SUCCESS) return L"<no key>";
  wchar_t buffer[128] = {};
  DWORD size = sizeof buffer - sizeof(wchar_t);
  if (RegQueryValueExW(key.get(), name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
    return L"<no value>";
  return buffer;
}

TEST(RegistryModel, CurrentUserIsTheHiveOfTheCallingProcessesAccount) {
  winsim::Machine m;
  auto& reg = m.component<winsim::Registry>();
  const std::wstring alice = L"S-1-5-21-1004336348-1177238915-682003330-1001";
  const std::wstring bob = L"S-1-5-21-1004336348-1177238915-682003330-1002";
  reg.load_user_hive(alice);
  reg.load_user_hive(bob);
  reg.set_string(L"HKU\\" + alice + L"\\Software\\TarnDocuments", L"host_Log", L"C:\\alice.log");
  reg.set_string(L"HKU\\" + bob + L"\\Software\\TarnDocuments", L"host_Log", L"C:\\bob.log");

  for (const auto& [sid, expected] : {std::pair{alice, L"C:\\alice.log"}, std::pair{bob, L"C:\\bob.log"}}) {
    winsim::ProcessSpec process_desc;
    process_desc.user_sid = sid;
    m.run(process_desc, [&]() -> DWORD {
      EXPECT_EQ(read_text(HKEY_CURRENT_USER, L"Software\\TarnDocuments", L"host_Log"), expected);
      Key user;
      EXPECT_EQ(RegOpenCurrentUser(KEY_READ, user.out()), ERROR_SUCCESS);
      EXPECT_EQ(read_text(user.get(), L"Software\\TarnDocuments", L"host_Log"), expected);
      return 0;
    });
  }

  // An account whose profile is not loaded sees the default hive, as on Windows.
  winsim::ProcessSpec stranger;
  stranger.user_sid = L"S-1-5-21-1-2-3-4000";
  m.run(stranger, [&]() -> DWORD {
    Key key;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Written", 0, nullptr, 0, KEY_WRITE, nullptr, key.out(),
                              nullptr),
              ERROR_SUCCESS);
    return 0;
  });
  EXPECT_TRUE(reg.key_exists(L"HKU\\.DEFAULT\\Software\\Written"));
  EXPECT_FALSE(reg.has_user_hive(stranger.user_sid));
}

TEST(RegistryModel, ModelAndWin32SeeTheSameValuesAndViews) {
  winsim::Machine m;
  auto& reg = m.component<winsim::Registry>();
  reg.set_string(L"HKLM\\SOFTWARE\\ZELT\\VirtualPrinter", L"OwnerInstallPath", L"%ProgramFiles%\\ZELT",
                 REG_EXPAND_SZ);
  reg.set_dword(L"HKLM\\SOFTWARE\\ZELT\\VirtualPrinter", L"Installed", 1);
  reg.set_string(L"HKLM\\SOFTWARE\\WOW6432Node\\ZELT\\VirtualPrinter", L"Version", L"1.2.3");

  EXPECT_EQ(read_text(HKEY_LOCAL_MACHINE, L"software\\zelt\\virtualprinter", L"ownerinstallpath", KEY_WOW64_64KEY),
            L"%ProgramFiles%\\ZELT");
  EXPECT_EQ(read_text(HKEY_LOCAL_MACHINE, L"SOFTWARE\\ZELT\\VirtualPrinter", L"Version", KEY_WOW64_32KEY), L"1.2.3");
  EXPECT_EQ(read_text(HKEY_LOCAL_MACHINE, L"SOFTWARE\\ZELT\\VirtualPrinter", L"Version", KEY_WOW64_64KEY),
            L"<no value>");

  Key key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", 0, nullptr, 0,
                            KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, key.out(), nullptr),
            ERROR_SUCCESS);
  const std::wstring tray = L"\"C:\\Program Files\\ZELT\\zelttray.exe\"";
  ASSERT_EQ(RegSetValueExW(key.get(), L"ZELTTray", 0, REG_SZ, reinterpret_cast<const BYTE*>(tray.c_str()),
                           static_cast<DWORD>((tray.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
  EXPECT_EQ(reg.string_value(L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", L"ZELTTray"),
            tray);
  // Stored as UTF-16LE bytes with the terminator the caller counted.
  const winsim::RegistryValue* stored = reg.value(L"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", L"zelttray");
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->data, winsim::registry_string_bytes(tray));
  EXPECT_EQ(reg.dword_value(L"HKLM\\SOFTWARE\\ZELT\\VirtualPrinter", L"Installed"), 1u);

  // Creating a key directly below a hive's container is refused.
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"NewHive", 0, nullptr, 0, KEY_READ, nullptr, key.out(), nullptr),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"\\SOFTWARE", 0, KEY_READ, key.out()), ERROR_BAD_PATHNAME);
}

TEST(RegistryModel, LinksAreFollowedUnlessOpenedAsThemselves) {
  winsim::Machine m;
  auto& reg = m.component<winsim::Registry>();
  const std::wstring user = L"HKU\\S-1-5-21-1-2-3-1001";
  reg.load_user_hive(L"S-1-5-21-1-2-3-1001");
  reg.set_dword(L"HKLM\\SOFTWARE\\Target", L"Secret", 42);
  reg.create_link(user + L"\\Software\\ZELT", L"HKLM\\SOFTWARE\\Target");

  winsim::ProcessSpec process_desc;
  process_desc.user_sid = L"S-1-5-21-1-2-3-1001";
  m.run(process_desc, [&]() -> DWORD {
    Key followed;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\ZELT", 0, KEY_QUERY_VALUE, followed.out()), ERROR_SUCCESS);
    DWORD value = 0, size = sizeof value, type = 0;
    EXPECT_EQ(RegQueryValueExW(followed.get(), L"Secret", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(value, 42u);

    Key link;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\ZELT", REG_OPTION_OPEN_LINK, KEY_QUERY_VALUE, link.out()),
              ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(link.get(), L"SymbolicLinkValue", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_LINK));
    EXPECT_EQ(RegQueryValueExW(link.get(), L"Secret", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    return 0;
  });
  // A link whose target is gone leads nowhere.
  reg.delete_key(L"HKLM\\SOFTWARE\\Target");
  m.run(process_desc, [&]() -> DWORD {
    Key key;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\ZELT", 0, KEY_READ, key.out()), ERROR_FILE_NOT_FOUND);
    return 0;
  });
}

TEST(RegistryModel, InjectedFaultsComeBackAsTheReturnedStatus) {
  winsim::Machine m;
  m.component<winsim::Registry>().set_dword(L"HKLM\\SOFTWARE\\ZELT", L"Installed", 1);
  m.faults().fail_nth("RegOpenKeyExW", 1, ERROR_ACCESS_DENIED);
  Key key;
  SetLastError(0);
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\ZELT", 0, KEY_READ, key.out()), ERROR_ACCESS_DENIED);
  EXPECT_EQ(GetLastError(), 0u);  // registry functions leave the thread's error alone
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\ZELT", 0, KEY_READ, key.out()), ERROR_SUCCESS);
  const auto& calls = m.trace().calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_TRUE(calls[0].injected);
  EXPECT_EQ(calls[0].subject, L"SOFTWARE\\ZELT");
  EXPECT_FALSE(calls[1].failed);
}

TEST(RegistryModel, JsonShowsKeysAndTypedValues) {
  winsim::Machine m;
  auto& reg = m.component<winsim::Registry>();
  const std::wstring key = L"HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\ZELT Port Monitor";
  reg.set_string(key, L"Driver", L"ZELTPort.dll");
  reg.set_dword(key, L"Count", 3);
  reg.set_multi_string(key, L"Ports", {L"ZELTPort:", L"Other:"});
  reg.set_value(key, L"Raw", REG_SZ, {0x41, 0x00});  // no terminator: shown as bytes

  auto json = reg.to_json();
  const auto& monitor =
      json["HKEY_LOCAL_MACHINE"]["keys"]["SYSTEM"]["keys"]["CurrentControlSet"]["keys"]["Control"]["keys"]["Print"]
          ["keys"]["Monitors"]["keys"]["ZELT Port Monitor"];
  EXPECT_EQ(monitor["values"]["Driver"], (nlohmann::json{{"type", "REG_SZ"}, {"data", "ZELTPort.dll"}}));
  EXPECT_EQ(monitor["values"]["Count"]["data"], 3);
  EXPECT_EQ(monitor["values"]["Ports"]["data"], (nlohmann::json{"ZELTPort:", "Other:"}));
  EXPECT_EQ(monitor["values"]["Raw"]["hex"], "4100");
  EXPECT_TRUE(json["HKEY_USERS"]["keys"].contains("S-1-5-18"));
}

}  // namespace
