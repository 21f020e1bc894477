// One run of the helper on a described machine, and what it left behind.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <winsim/machine.h>

struct ScenarioOutcome {
  winsim::RunResult result;
  // Each log file of the run's temporary directory: its path and its text.
  std::vector<std::pair<std::wstring, std::string>> logs;
  std::vector<std::wstring> debug_output;
  nlohmann::json machine;
  nlohmann::json trace;
};

// Sets up a machine from `description`, runs the helper's entry as the described process
// (with `command_line` when it is not empty) and collects the outcome.
ScenarioOutcome RunScenario(const nlohmann::json& description, const std::wstring& command_line, bool with_trace);
