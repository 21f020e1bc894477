// The machine description: a JSON document that sets up a machine (docs/machine-description.md).
#include <windows.h>

#include <winsim/scenario.h>

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include <winsim/filesystem.h>
#include <winsim/registry.h>
#include <winsim/services.h>
#include <winsim/spooler.h>

namespace winsim {

namespace {

using nlohmann::json;

std::wstring wide(const json& value, const char* what) {
  if (!value.is_string()) throw std::invalid_argument(std::string(what) + " must be a string");
  return from_utf8(value.get<std::string>());
}

std::string narrow(std::wstring_view text) { return to_utf8(text); }

UINT drive_type(const std::string& name) {
  static const std::pair<const char*, UINT> kTypes[] = {
      {"unknown", DRIVE_UNKNOWN}, {"no_root", DRIVE_NO_ROOT_DIR}, {"removable", DRIVE_REMOVABLE},
      {"fixed", DRIVE_FIXED},     {"remote", DRIVE_REMOTE},       {"cdrom", DRIVE_CDROM},
      {"ramdisk", DRIVE_RAMDISK}};
  for (const auto& [text, type] : kTypes)
    if (name == text) return type;
  throw std::invalid_argument("unknown drive type: " + name);
}

DWORD file_attributes(const json& value) {
  if (value.is_number_unsigned()) return value.get<DWORD>();
  static const std::pair<const char*, DWORD> kNames[] = {
      {"readonly", FILE_ATTRIBUTE_READONLY}, {"hidden", FILE_ATTRIBUTE_HIDDEN},
      {"system", FILE_ATTRIBUTE_SYSTEM},     {"archive", FILE_ATTRIBUTE_ARCHIVE},
      {"normal", FILE_ATTRIBUTE_NORMAL}};
  DWORD attributes = 0;
  for (const auto& name : value) {
    bool known = false;
    for (const auto& [text, bit] : kNames)
      if (name == text) {
        attributes |= bit;
        known = true;
      }
    if (!known) throw std::invalid_argument("unknown file attribute: " + name.dump());
  }
  return attributes;
}

const std::pair<const char*, DWORD> kServiceStates[] = {
    {"stopped", SERVICE_STOPPED},         {"start_pending", SERVICE_START_PENDING},
    {"stop_pending", SERVICE_STOP_PENDING}, {"running", SERVICE_RUNNING},
    {"continue_pending", SERVICE_CONTINUE_PENDING}, {"pause_pending", SERVICE_PAUSE_PENDING},
    {"paused", SERVICE_PAUSED}};

DWORD service_state(const std::string& name) {
  for (const auto& [text, state] : kServiceStates)
    if (name == text) return state;
  throw std::invalid_argument("unknown service state: " + name);
}

const char* service_state_name(DWORD state) {
  for (const auto& [text, value] : kServiceStates)
    if (value == state) return text;
  return "unknown";
}

void apply_file_system_entry(Scenario& scenario, const json& entry) {
  if (entry.contains("directory")) {
    scenario.directory(wide(entry["directory"], "directory"));
  } else if (entry.contains("file")) {
    std::string content = entry.value("content", std::string());
    DWORD attributes = entry.contains("attributes") ? file_attributes(entry["attributes"]) : FILE_ATTRIBUTE_ARCHIVE;
    scenario.file(wide(entry["file"], "file"), content, attributes);
  } else if (entry.contains("hard_link")) {
    scenario.hard_link(wide(entry["hard_link"], "hard_link"), wide(entry.at("to"), "to"));
  } else if (entry.contains("junction")) {
    scenario.junction(wide(entry["junction"], "junction"), wide(entry.at("to"), "to"));
  } else if (entry.contains("symlink")) {
    scenario.symlink(wide(entry["symlink"], "symlink"), wide(entry.at("to"), "to"), entry.value("directory", false));
  } else if (entry.contains("host_directory")) {
    scenario.host_directory(wide(entry["host_directory"], "host_directory"), entry.at("host").get<std::string>());
  } else {
    throw std::invalid_argument("unknown file system entry: " + entry.dump());
  }
  if (entry.contains("sddl")) {
    for (const char* key : {"directory", "file", "hard_link", "junction", "symlink"})
      if (entry.contains(key)) scenario.security(wide(entry[key], key), wide(entry["sddl"], "sddl"));
  }
}

void apply_registry_entry(Scenario& scenario, const json& entry) {
  std::wstring key = wide(entry.at("key"), "key");
  scenario.registry_key(key);
  if (!entry.contains("values")) return;
  for (const auto& [name_utf8, value] : entry["values"].items()) {
    std::wstring name = from_utf8(name_utf8);
    if (value.contains("sz"))
      scenario.registry_string(key, name, wide(value["sz"], "sz"), REG_SZ);
    else if (value.contains("expand_sz"))
      scenario.registry_string(key, name, wide(value["expand_sz"], "expand_sz"), REG_EXPAND_SZ);
    else if (value.contains("dword"))
      scenario.registry_dword(key, name, value["dword"].get<DWORD>());
    else if (value.contains("multi_sz")) {
      std::vector<std::wstring> items;
      for (const auto& item : value["multi_sz"]) items.push_back(wide(item, "multi_sz item"));
      scenario.registry_multi_string(key, name, items);
    } else
      throw std::invalid_argument("unknown registry value form for " + name_utf8);
  }
}

void apply_spooler(Scenario& scenario, const json& spooler) {
  for (const auto& q : spooler.value("queues", json::array())) {
    PrintQueue queue;
    queue.name = wide(q.at("name"), "queue name");
    queue.port_name = wide(q.at("port"), "queue port");
    queue.driver_name = wide(q.at("driver"), "queue driver");
    if (q.contains("attributes")) queue.attributes = q["attributes"].get<DWORD>();
    if (q.contains("jobs")) queue.jobs = q["jobs"].get<DWORD>();
    if (q.contains("deletion_delay_ms")) queue.deletion_delay_ms = q["deletion_delay_ms"].get<uint64_t>();
    scenario.print_queue(std::move(queue));
  }
  // Queues that appear once the queue of their name has been deleted.
  for (const auto& q : spooler.value("replacements", json::array())) {
    PrintQueue queue;
    queue.name = wide(q.at("name"), "replacement name");
    queue.port_name = wide(q.at("port"), "replacement port");
    queue.driver_name = wide(q.at("driver"), "replacement driver");
    scenario.print_queue_replacement(std::move(queue));
  }
  if (spooler.contains("monitor_dlls_locked_after_stop_ms"))
    scenario.monitor_dlls_locked_after_stop(spooler["monitor_dlls_locked_after_stop_ms"].get<uint64_t>());
  for (const auto& d : spooler.value("drivers", json::array())) {
    PrinterDriver driver;
    driver.name = wide(d.at("name"), "driver name");
    if (d.contains("version")) driver.version = d["version"].get<DWORD>();
    if (d.contains("environment")) driver.environment = wide(d["environment"], "driver environment");
    if (d.contains("in_use_restarts")) driver.in_use_restarts = d["in_use_restarts"].get<int>();
    if (d.contains("busy_answers")) driver.busy_answers = d["busy_answers"].get<DWORD>();
    scenario.printer_driver(std::move(driver));
  }
  for (const auto& m : spooler.value("monitors", json::array())) {
    PortMonitor monitor;
    monitor.name = wide(m.at("name"), "monitor name");
    monitor.dll = wide(m.at("dll"), "monitor dll");
    if (m.contains("environment")) monitor.environment = wide(m["environment"], "monitor environment");
    scenario.port_monitor(std::move(monitor));
  }
  for (const auto& p : spooler.value("ports", json::array())) {
    PrinterPort port;
    port.name = wide(p.at("name"), "port name");
    port.monitor = wide(p.at("monitor"), "port monitor");
    scenario.printer_port(std::move(port));
  }
}

std::vector<std::wstring> wide_list(const json& value, const char* what) {
  std::vector<std::wstring> out;
  for (const auto& item : value) out.push_back(wide(item, what));
  return out;
}

// The virtual printer section: every knob of VirtualPrinterSetup under its own name.
VirtualPrinterSetup virtual_printer_setup(const json& entry) {
  VirtualPrinterSetup setup;
  const std::pair<const char*, bool VirtualPrinterSetup::*> flags[] = {
      {"with_queue", &VirtualPrinterSetup::with_queue},
      {"with_driver", &VirtualPrinterSetup::with_driver},
      {"with_port", &VirtualPrinterSetup::with_port},
      {"with_monitor", &VirtualPrinterSetup::with_monitor},
      {"with_system_dlls", &VirtualPrinterSetup::with_system_dlls},
      {"with_run_value", &VirtualPrinterSetup::with_run_value},
      {"with_payload", &VirtualPrinterSetup::with_payload},
      {"with_driver_directory", &VirtualPrinterSetup::with_driver_directory},
      {"with_owner_marker", &VirtualPrinterSetup::with_owner_marker},
      {"queue_shared", &VirtualPrinterSetup::queue_shared},
      {"queue_network", &VirtualPrinterSetup::queue_network},
      {"other_queue_uses_driver", &VirtualPrinterSetup::other_queue_uses_driver},
      {"other_queue_uses_port", &VirtualPrinterSetup::other_queue_uses_port},
      {"second_driver", &VirtualPrinterSetup::second_driver},
      {"monitor_key_extra_value", &VirtualPrinterSetup::monitor_key_extra_value},
      {"monitor_key_subkey", &VirtualPrinterSetup::monitor_key_subkey},
      {"driver_directory_subdirectory", &VirtualPrinterSetup::driver_directory_subdirectory},
      {"driver_directory_fourth_file", &VirtualPrinterSetup::driver_directory_fourth_file},
      {"runtime_payload_complete", &VirtualPrinterSetup::runtime_payload_complete},
      {"owner_marker_32bit", &VirtualPrinterSetup::owner_marker_32bit},
  };
  const std::pair<const char*, std::wstring VirtualPrinterSetup::*> texts[] = {
      {"target_directory", &VirtualPrinterSetup::target_directory},
      {"queue_port", &VirtualPrinterSetup::queue_port},
      {"port_monitor", &VirtualPrinterSetup::port_monitor},
      {"monitor_environment", &VirtualPrinterSetup::monitor_environment},
      {"monitor_dll", &VirtualPrinterSetup::monitor_dll},
      {"run_program", &VirtualPrinterSetup::run_program},
      {"run_arguments", &VirtualPrinterSetup::run_arguments},
      {"owner_install_path", &VirtualPrinterSetup::owner_install_path},
      {"owner_version", &VirtualPrinterSetup::owner_version},
      {"owner_product_code", &VirtualPrinterSetup::owner_product_code},
      {"replacement_queue_port", &VirtualPrinterSetup::replacement_queue_port},
      {"replacement_queue_driver", &VirtualPrinterSetup::replacement_queue_driver},
  };
  for (const auto& [key, value] : entry.items()) {
    bool known = false;
    for (const auto& [name, member] : flags)
      if (key == name) {
        setup.*member = value.get<bool>();
        known = true;
      }
    for (const auto& [name, member] : texts)
      if (key == name) {
        setup.*member = wide(value, name);
        known = true;
      }
    if (key == "driver_version") {
      setup.driver_version = value.get<DWORD>();
      known = true;
    } else if (key == "directories_instead_of_files") {
      setup.directories_instead_of_files = wide_list(value, key.c_str());
      known = true;
    } else if (key == "driver_directory_missing") {
      setup.driver_directory_missing = wide_list(value, key.c_str());
      known = true;
    } else if (key == "queue_jobs") {
      setup.queue_jobs = value.get<DWORD>();
      known = true;
    } else if (key == "queue_deletion_delay_ms") {
      setup.queue_deletion_delay_ms = value.get<uint64_t>();
      known = true;
    } else if (key == "driver_in_use_restarts") {
      setup.driver_in_use_restarts = value.get<int>();
      known = true;
    } else if (key == "driver_busy_answers") {
      setup.driver_busy_answers = value.get<DWORD>();
      known = true;
    } else if (key == "monitor_dlls_locked_after_stop_ms") {
      setup.monitor_dlls_locked_after_stop_ms = value.get<uint64_t>();
      known = true;
    }
    if (!known) throw std::invalid_argument("unknown virtual printer knob: " + key);
  }
  return setup;
}

uint64_t unsigned_number(const json& value, const std::string& what) {
  if (!value.is_number_unsigned()) throw std::invalid_argument(what + " must be a number of at least 0");
  return value.get<uint64_t>();
}

bool flag(const json& value, const std::string& what) {
  if (!value.is_boolean()) throw std::invalid_argument(what + " must be true or false");
  return value.get<bool>();
}

ProcessSpec process_spec(const json& entry, ProcessSpec process_desc) {
  if (entry.contains("image")) process_desc.image_path = wide(entry["image"], "image");
  if (entry.contains("command_line")) process_desc.command_line = wide(entry["command_line"], "command_line");
  if (entry.contains("session")) process_desc.session_id = entry["session"].get<DWORD>();
  if (entry.contains("user_sid")) process_desc.user_sid = wide(entry["user_sid"], "user_sid");
  if (entry.contains("current_directory")) process_desc.current_directory = wide(entry["current_directory"], "current_directory");
  if (entry.contains("environment"))
    for (const auto& [name, value] : entry["environment"].items()) process_desc.environment[from_utf8(name)] = wide(value, name.c_str());
  return process_desc;
}

// A process record with the knobs of how it answers the helper.
ProcessSpec process_record(const json& entry) {
  static const char* const kKeys[] = {"image",   "command_line", "session",   "user_sid",
                                      "current_directory", "environment", "parent", "threads",
                                      "exits_after_ms", "exit_code", "ignores_termination_for_ms",
                                      "never_ends", "denies_open"};
  for (const auto& [key, value] : entry.items())
    if (std::find(std::begin(kKeys), std::end(kKeys), key) == std::end(kKeys))
      throw std::invalid_argument("unknown process knob: " + key);
  ProcessSpec process_desc = process_spec(entry, ProcessSpec{});
  if (entry.contains("parent")) process_desc.parent_id = static_cast<DWORD>(unsigned_number(entry["parent"], "parent"));
  if (entry.contains("threads")) process_desc.thread_count = static_cast<DWORD>(unsigned_number(entry["threads"], "threads"));
  if (entry.contains("exits_after_ms")) process_desc.exits_after_ms = unsigned_number(entry["exits_after_ms"], "exits_after_ms");
  if (entry.contains("exit_code")) process_desc.exit_code = static_cast<DWORD>(unsigned_number(entry["exit_code"], "exit_code"));
  if (entry.contains("ignores_termination_for_ms"))
    process_desc.ignores_termination_for_ms = unsigned_number(entry["ignores_termination_for_ms"], "ignores_termination_for_ms");
  if (entry.contains("never_ends")) process_desc.never_ends = flag(entry["never_ends"], "never_ends");
  if (entry.contains("denies_open")) process_desc.denies_open = flag(entry["denies_open"], "denies_open");
  return process_desc;
}

}  // namespace

void apply_machine_description(Machine& machine, const json& description) {
  Scenario scenario(machine);
  if (description.contains("environment"))
    for (const auto& [name, value] : description["environment"].items())
      scenario.environment(from_utf8(name), wide(value, name.c_str()));
  if (description.contains("drives"))
    for (const auto& [letter, type] : description["drives"].items()) {
      if (letter.size() != 1) throw std::invalid_argument("a drive is one letter: " + letter);
      scenario.drive(static_cast<wchar_t>(letter[0]), drive_type(type.get<std::string>()));
    }
  if (description.contains("file_system"))
    for (const auto& entry : description["file_system"]) apply_file_system_entry(scenario, entry);
  if (description.contains("registry"))
    for (const auto& entry : description["registry"]) apply_registry_entry(scenario, entry);
  if (description.contains("services"))
    for (const auto& [name, state] : description["services"].items())
      scenario.service(from_utf8(name), service_state(state.get<std::string>()));
  if (description.contains("spooler")) apply_spooler(scenario, description["spooler"]);
  if (description.contains("virtual_printer")) scenario.virtual_printer(virtual_printer_setup(description["virtual_printer"]));
  if (description.contains("processes"))
    for (const auto& entry : description["processes"]) scenario.process(process_record(entry));
}

ProcessSpec run_spec_from_description(const json& description) {
  return description.contains("run") ? process_spec(description["run"], ProcessSpec{}) : ProcessSpec{};
}

void arm_description_faults(Machine& machine, const json& description) {
  if (!description.contains("faults")) return;
  for (const auto& fault : description["faults"]) {
    DWORD error = fault.value("error", DWORD{0});
    if (fault.contains("crash_at_call")) {
      machine.faults().crash_at_call(fault["crash_at_call"].get<uint64_t>());
    } else if (fault.contains("call")) {
      machine.faults().fail_call(fault["call"].get<uint64_t>(), error);
    } else if (fault.contains("function") && fault.contains("subject_contains")) {
      std::string function = fault["function"].get<std::string>();
      std::wstring needle = upcase(wide(fault["subject_contains"], "subject_contains"));
      machine.faults().fail_when(
          [function, needle](const CallRecord& call) {
            return call.function == function && upcase(call.subject).find(needle) != std::wstring::npos;
          },
          error, fault.value("times", uint64_t{0}));
    } else if (fault.contains("function") && fault.contains("nth")) {
      machine.faults().fail_nth(fault["function"].get<std::string>(), fault["nth"].get<uint64_t>(), error);
    } else if (fault.contains("function")) {
      machine.faults().fail_all(fault["function"].get<std::string>(), error, fault.value("times", uint64_t{0}));
    } else {
      throw std::invalid_argument("unknown fault: " + fault.dump());
    }
  }
}

json describe_machine(Machine& machine) {
  json out;
  out["file_system"] = file_system(machine).to_json();
  out["registry"] = machine.component<Registry>().to_json();

  json services = json::object();
  if (Service* spooler = machine.component<ServiceControlManager>().find(L"Spooler"))
    services["Spooler"] = service_state_name(spooler->state());
  out["services"] = services;

  auto& spooler = machine.component<Spooler>();
  json queues = json::array(), drivers = json::array(), ports = json::array(), monitors = json::array();
  for (const auto& q : spooler.queues())
    queues.push_back({{"name", narrow(q.name)}, {"port", narrow(q.port_name)}, {"driver", narrow(q.driver_name)},
                      {"attributes", q.attributes}});
  for (const auto& d : spooler.drivers())
    drivers.push_back({{"name", narrow(d.name)}, {"version", d.version}, {"environment", narrow(d.environment)}});
  for (const auto& p : spooler.ports()) ports.push_back({{"name", narrow(p.name)}, {"monitor", narrow(p.monitor)}});
  for (const auto& m : spooler.monitors())
    monitors.push_back({{"name", narrow(m.name)}, {"environment", narrow(m.environment)}, {"dll", narrow(m.dll)}});
  out["spooler"] = {{"queues", queues}, {"drivers", drivers}, {"ports", ports}, {"monitors", monitors}};

  json processes = json::array();
  for (Process* p : machine.processes()) {
    if (p == &machine.ambient_process()) continue;
    processes.push_back({{"id", p->id},
                         {"image", narrow(p->image_path)},
                         {"session", p->session_id},
                         {"alive", p->alive},
                         {"crashed", p->crashed},
                         {"exit_code", p->exit_code}});
  }
  out["processes"] = processes;
  return out;
}

}  // namespace winsim
