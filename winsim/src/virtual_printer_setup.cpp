#include <winsim/filesystem.h>
#include <winsim/machine.h>
#include <winsim/registry.h>
#include <winsim/spooler.h>
#include <winsim/virtual_printer_setup.h>

#include <algorithm>

namespace winsim {

namespace {

constexpr wchar_t kQueue[] = L"ZELT Printer";
constexpr wchar_t kDriver[] = L"ZELT Printer Driver";
constexpr wchar_t kPort[] = L"ZELTPort:";
constexpr wchar_t kMonitor[] = L"ZELT Port Monitor";
constexpr wchar_t kPortDll[] = L"ZELTPort.dll";
constexpr wchar_t kPortUiDll[] = L"ZELTPortUI.dll";
constexpr wchar_t kTray[] = L"zelttray.exe";
constexpr wchar_t kGhostscript[] = L"gsdll64.dll";
constexpr wchar_t kDriverDirectory[] = L"driver";
constexpr const wchar_t* kPackageFiles[] = {L"ZELTPSDriver.inf", L"ZELTPSDriver.cat", L"ZELTPSDriver.ppd"};
constexpr wchar_t kRunKey[] = L"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kRunValue[] = L"ZELTTray";
constexpr wchar_t kOwnerKey[] = L"HKLM\\SOFTWARE\\ZELT\\VirtualPrinter";
constexpr wchar_t kOwnerKey32[] = L"HKLM\\SOFTWARE\\WOW6432Node\\ZELT\\VirtualPrinter";

std::wstring join(const std::wstring& directory, std::wstring_view name) {
  std::wstring path = directory;
  if (!path.empty() && path.back() != L'\\') path += L'\\';
  path += name;
  return path;
}

std::wstring system_directory(Machine& machine) {
  auto& env = machine.environment();
  auto root = env.find(std::wstring_view(L"SystemRoot"));
  return (root != env.end() ? root->second : std::wstring(L"C:\\Windows")) + L"\\system32";
}

void place_file(FileSystem& fs, const VirtualPrinterSetup& setup, const std::wstring& directory, const wchar_t* name) {
  const auto& dirs = setup.directories_instead_of_files;
  bool as_directory = std::any_of(dirs.begin(), dirs.end(), [&](const std::wstring& d) { return iequals(d, name); });
  if (as_directory) {
    fs.create_directory(join(directory, name));
  } else {
    fs.create_file(join(directory, name), "MZ");
  }
}

void install_spooler_objects(Machine& machine, const VirtualPrinterSetup& setup, const std::wstring& system) {
  Spooler& spooler = machine.component<Spooler>();
  FileSystem& fs = machine.component<FileSystem>();
  const std::wstring driver_files = system + L"\\spool\\drivers\\x64\\3";

  if (setup.with_driver) {
    PrinterDriver driver;
    driver.name = kDriver;
    driver.version = setup.driver_version;
    driver.driver_path = driver_files + L"\\PSCRIPT5.DLL";
    driver.data_file = driver_files + L"\\ZELTPSDriver.ppd";
    driver.config_file = driver_files + L"\\PS5UI.DLL";
    driver.help_file = driver_files + L"\\PSCRIPT.HLP";
    driver.dependent_files = {driver_files + L"\\ps_schm.gdl", driver_files + L"\\pscript.ntf"};
    driver.default_datatype = L"RAW";
    driver.manufacturer = L"ZELT";
    driver.provider = L"ZELT";
    driver.hardware_id = L"ZELTPS_Printer_1";
    driver.print_processor = L"winprint";
    driver.inf_path = system + L"\\DriverStore\\FileRepository\\zeltpsdriver.inf_amd64\\ZELTPSDriver.inf";
    for (const auto& file : {driver.driver_path, driver.data_file, driver.config_file, driver.help_file,
                             driver.dependent_files[0], driver.dependent_files[1], driver.inf_path}) {
      fs.create_file(file, "driver file");
    }
    driver.in_use_restarts = setup.driver_in_use_restarts;
    driver.busy_answers = setup.driver_busy_answers;
    spooler.add_driver(driver);
    if (setup.second_driver) {
      driver.version = setup.driver_version == 4 ? 3 : 4;
      spooler.add_driver(driver);
    }
  }

  if (setup.with_monitor) {
    const std::wstring key = L"HKLM\\" + std::wstring(Spooler::kMonitorsKey) + L"\\" + std::wstring(kMonitor);
    spooler.add_monitor({kMonitor, setup.monitor_environment, setup.monitor_dll});
    Registry& registry = machine.component<Registry>();
    if (setup.monitor_key_extra_value) registry.set_string(key, L"Ports", L"ZELTPort:");
    if (setup.monitor_key_subkey) registry.create_key(key + L"\\Ports");
  }
  if (setup.with_port) {
    if (!iequals(setup.port_monitor, kMonitor))
      spooler.add_monitor({setup.port_monitor, L"Windows x64", L"localspl.dll"});
    spooler.add_port({kPort, setup.port_monitor, L"ZELT Port", 0x1});
  }

  if (setup.with_queue) {
    PrintQueue queue;
    queue.name = kQueue;
    queue.port_name = setup.queue_port;
    queue.driver_name = kDriver;
    if (setup.queue_shared) {
      queue.attributes |= 0x8;  // PRINTER_ATTRIBUTE_SHARED
      queue.share_name = kQueue;
    }
    if (setup.queue_network) queue.attributes |= 0x10;  // PRINTER_ATTRIBUTE_NETWORK
    queue.jobs = setup.queue_jobs;
    queue.deletion_delay_ms = setup.queue_deletion_delay_ms;
    spooler.add_queue(queue);
  }
  if (!setup.replacement_queue_port.empty() || !setup.replacement_queue_driver.empty()) {
    PrintQueue queue;
    queue.name = kQueue;
    queue.port_name = setup.replacement_queue_port.empty() ? std::wstring(kPort) : setup.replacement_queue_port;
    queue.driver_name = setup.replacement_queue_driver.empty() ? std::wstring(kDriver) : setup.replacement_queue_driver;
    spooler.set_replacement(queue);
  }
  spooler.set_images_held_after_stop(setup.monitor_dlls_locked_after_stop_ms);
  if (setup.other_queue_uses_driver) {
    PrintQueue queue;
    queue.name = L"ZELT Printer (Copy 1)";
    queue.port_name = L"PORTPROMPT:";
    queue.driver_name = kDriver;
    spooler.add_queue(queue);
  }
  if (setup.other_queue_uses_port) {
    PrintQueue queue;
    queue.name = L"Office Printer";
    queue.port_name = L"LPT1:, zeltport:";
    queue.driver_name = L"Office Printer Driver";
    spooler.add_queue(queue);
  }
}

void install_owner_marker(Registry& registry, const VirtualPrinterSetup& setup, const wchar_t* key) {
  const std::wstring& path = setup.owner_install_path.empty() ? setup.target_directory : setup.owner_install_path;
  registry.set_string(key, L"OwnerInstallPath", path);
  registry.set_dword(key, L"Installed", 1);
  registry.set_string(key, L"Version", setup.owner_version);
  registry.set_dword(key, L"RuntimePayloadComplete", setup.runtime_payload_complete ? 1 : 0);
  if (!setup.owner_product_code.empty()) registry.set_string(key, L"OwnerProductCode", setup.owner_product_code);
}

}  // namespace

void install_virtual_printer(Machine& machine, const VirtualPrinterSetup& setup) {
  FileSystem& fs = machine.component<FileSystem>();
  Registry& registry = machine.component<Registry>();
  const std::wstring system = system_directory(machine);
  const std::wstring& target = setup.target_directory;

  // The DLLs first: a monitor added while the spooler runs maps its DLL at once.
  if (setup.with_system_dlls) {
    place_file(fs, setup, system, kPortDll);
    place_file(fs, setup, system, kPortUiDll);
  }
  install_spooler_objects(machine, setup, system);
  fs.create_directory(target);
  if (setup.with_payload) {
    place_file(fs, setup, target, kTray);
    place_file(fs, setup, target, kGhostscript);
  }
  if (setup.with_driver_directory) {
    const std::wstring directory = join(target, kDriverDirectory);
    fs.create_directory(directory);
    for (const wchar_t* name : kPackageFiles) {
      const auto& missing = setup.driver_directory_missing;
      if (std::none_of(missing.begin(), missing.end(), [&](const std::wstring& m) { return iequals(m, name); })) {
        fs.create_file(join(directory, name), "package file");
      }
    }
    if (setup.driver_directory_subdirectory) fs.create_directory(join(directory, L"x64"));
    if (setup.driver_directory_fourth_file) fs.create_file(join(directory, L"readme.txt"), "extra");
  }

  if (setup.with_run_value) {
    const std::wstring program = setup.run_program.empty() ? join(target, kTray) : setup.run_program;
    std::wstring command = L"\"" + program + L"\"";
    if (!setup.run_arguments.empty()) command += L" " + setup.run_arguments;
    registry.set_string(kRunKey, kRunValue, command);
  }
  if (setup.with_owner_marker) {
    install_owner_marker(registry, setup, kOwnerKey);
    if (setup.owner_marker_32bit) install_owner_marker(registry, setup, kOwnerKey32);
  }
}

}  // namespace winsim
