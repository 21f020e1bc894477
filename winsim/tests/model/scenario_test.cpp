#include <gtest/gtest.h>

#include <windows.h>

#include <stdexcept>

#include <nlohmann/json.hpp>

#include <winsim/filesystem.h>
#include <winsim/registry.h>
#include <winsim/scenario.h>
#include <winsim/services.h>

namespace {

TEST(MachineDescription, SetsUpFilesLinksRegistryServicesAndTheRun) {
  winsim::Machine m;
  auto description = nlohmann::json::parse(R"({
    "environment": { "TMP": "D:\\Temp" },
    "drives": { "D": "removable" },
    "file_system": [
      { "file": "C:\\App\\a.exe", "content": "MZ", "attributes": ["readonly"] },
      { "hard_link": "C:\\App\\b.exe", "to": "C:\\App\\a.exe" },
      { "junction": "C:\\Link", "to": "C:\\App" }
    ],
    "registry": [ { "key": "HKLM\\SOFTWARE\\ZELT\\VirtualPrinter",
                    "values": { "Installed": { "dword": 1 }, "Version": { "sz": "1.2.3" } } } ],
    "services": { "Spooler": "paused" },
    "run": { "image": "C:\\App\\a.exe", "session": 2, "environment": { "TEMP": "C:\\T" } },
    "faults": [ { "function": "GetTempPathW", "nth": 1, "error": 5 } ]
  })");
  winsim::apply_machine_description(m, description);
  winsim::arm_description_faults(m, description);

  auto& fs = winsim::file_system(m);
  EXPECT_EQ(fs.read_file(L"C:\\app\\B.EXE"), std::optional<std::string>("MZ"));
  EXPECT_EQ(fs.link_count(L"C:\\App\\a.exe"), 2u);
  EXPECT_TRUE(*fs.attributes(L"C:\\App\\a.exe") & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(fs.link_target(L"C:\\Link"), std::optional<std::wstring>(L"C:\\App"));
  EXPECT_EQ(GetDriveTypeW(L"D:\\"), static_cast<UINT>(DRIVE_REMOVABLE));
  EXPECT_EQ(m.component<winsim::Registry>().dword_value(L"HKLM\\SOFTWARE\\ZELT\\VirtualPrinter", L"Installed"),
            std::optional<DWORD>(1));
  EXPECT_EQ(m.component<winsim::ServiceControlManager>().find(L"Spooler")->state(), static_cast<DWORD>(SERVICE_PAUSED));

  winsim::ProcessSpec process_desc = winsim::run_spec_from_description(description);
  EXPECT_EQ(process_desc.image_path, L"C:\\App\\a.exe");
  EXPECT_EQ(process_desc.session_id, 2u);
  m.run(process_desc, []() -> DWORD {
    wchar_t temp[MAX_PATH];
    EXPECT_EQ(GetTempPathW(MAX_PATH, temp), 0u);  // the armed fault
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    EXPECT_STREQ(temp, L"D:\\Temp\\");  // TMP of the machine wins over the process's TEMP
    return 0;
  });

  auto described = winsim::describe_machine(m);
  EXPECT_EQ(described["services"]["Spooler"], "paused");
  ASSERT_EQ(described["processes"].size(), 1u);
  EXPECT_EQ(described["processes"][0]["image"], "C:\\App\\a.exe");
}

TEST(MachineDescription, StatesSpoolerObjectsAndTheVirtualPrinterWithItsKnobs) {
  winsim::Machine m;
  winsim::apply_machine_description(m, nlohmann::json::parse(R"({
    "spooler": {
      "drivers": [ { "name": "Office Driver", "version": 4 } ],
      "monitors": [ { "name": "Office Monitor", "dll": "officemon.dll" } ],
      "ports": [ { "name": "OFFICE:", "monitor": "Office Monitor" } ],
      "queues": [ { "name": "Office", "port": "OFFICE:", "driver": "Office Driver" } ]
    },
    "virtual_printer": { "target_directory": "C:\\Apps\\ZELT", "queue_shared": true, "driver_version": 4,
                         "driver_directory_missing": ["ZELTPSDriver.cat"] }
  })"));
  auto described = winsim::describe_machine(m);
  const auto& queues = described["spooler"]["queues"];
  ASSERT_EQ(queues.size(), 2u);
  EXPECT_EQ(queues[0]["name"], "Office");
  EXPECT_EQ(queues[1]["name"], "ZELT Printer");
  EXPECT_TRUE(queues[1]["attributes"].get<DWORD>() & 0x8);  // shared
  auto& fs = winsim::file_system(m);
  EXPECT_TRUE(fs.exists(L"C:\\Apps\\ZELT\\zelttray.exe"));
  EXPECT_TRUE(fs.exists(L"C:\\Apps\\ZELT\\driver\\ZELTPSDriver.inf"));
  EXPECT_FALSE(fs.exists(L"C:\\Apps\\ZELT\\driver\\ZELTPSDriver.cat"));
}

TEST(MachineDescription, MalformedEntriesAreRefusedByName) {
  const char* cases[] = {
      R"({ "drives": { "D": "floppy" } })",
      R"({ "file_system": [ { "folder": "C:\\x" } ] })",
      R"({ "registry": [ { "key": "HKLM\\SOFTWARE\\X", "values": { "v": { "binary": "00" } } } ] })",
      R"({ "services": { "Spooler": "sleeping" } })",
      R"({ "virtual_printer": { "queue_sharde": true } })",
  };
  for (const char* text : cases) {
    winsim::Machine m;
    EXPECT_THROW(winsim::apply_machine_description(m, nlohmann::json::parse(text)), std::invalid_argument) << text;
  }
}

}  // namespace
