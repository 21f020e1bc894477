#include "scenario_run.h"

#include <windows.h>

#include <winsim/filesystem.h>
#include <winsim/scenario.h>

#include "helper_entry.h"

namespace {

constexpr std::wstring_view kLogPrefix = L"ZELTVirtualPrinterCleanup";

// The temporary directory GetTempPathW gives a process with `process_desc`'s environment.
std::wstring TempDirectoryOf(winsim::Machine& machine, const winsim::ProcessSpec& process_desc) {
  auto environment = machine.environment();
  for (const auto& [name, value] : process_desc.environment) environment[name] = value;
  for (const wchar_t* name : {L"TMP", L"TEMP", L"USERPROFILE"}) {
    auto it = environment.find(std::wstring_view(name));
    if (it != environment.end() && !it->second.empty()) return it->second;
  }
  return L"C:\\Windows";
}

}  // namespace

ScenarioOutcome RunScenario(const nlohmann::json& description, const std::wstring& command_line, bool with_trace) {
  winsim::Machine machine;
  winsim::apply_machine_description(machine, description);
  winsim::ProcessSpec process_desc = winsim::run_spec_from_description(description);
  if (!command_line.empty()) process_desc.command_line = command_line;
  winsim::arm_description_faults(machine, description);
  size_t first_call = machine.trace().size();

  ScenarioOutcome outcome;
  outcome.result = machine.run(process_desc, [] { return static_cast<DWORD>(wWinMain(nullptr, nullptr, GetCommandLineW(), 0)); });

  auto& fs = winsim::file_system(machine);
  std::wstring temp = TempDirectoryOf(machine, process_desc);
  while (temp.size() > 3 && (temp.back() == L'\\' || temp.back() == L'/')) temp.pop_back();
  if (fs.exists(temp)) {
    for (const auto& name : fs.list(temp)) {
      if (name.size() < kLogPrefix.size() || !winsim::iequals(name.substr(0, kLogPrefix.size()), kLogPrefix)) continue;
      std::wstring path = temp + L"\\" + name;
      if (auto text = fs.read_file(path)) outcome.logs.emplace_back(path, *text);
    }
  }
  outcome.debug_output = machine.debug_output();
  outcome.machine = winsim::describe_machine(machine);
  if (with_trace) {
    outcome.trace = nlohmann::json::array();
    const auto& calls = machine.trace().calls();
    for (size_t i = first_call; i < calls.size(); ++i) {
      const auto& c = calls[i];
      nlohmann::json entry = {{"call", c.function}, {"subject", winsim::to_utf8(c.subject)}};
      if (c.failed) entry["error"] = c.error;
      if (c.injected) entry["injected"] = true;
      outcome.trace.push_back(entry);
    }
  }
  return outcome;
}
