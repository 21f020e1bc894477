// zelt-scenario: runs zeltvpcleanup's real entry on a simulated Windows machine.
//
//   zelt-scenario SCENARIO.json [--command-line TEXT] [--trace]
//
// Prints the exit code, every cleanup log of the run's temporary directory, the debugger
// output and the machine afterwards (JSON).
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include <winsim/text.h>

#include "scenario_run.h"

namespace {

int Usage() {
  std::cerr << "usage: zelt-scenario SCENARIO.json [--command-line TEXT] [--trace]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string path;
  std::wstring command_line;
  bool with_trace = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--command-line" && i + 1 < argc) {
      command_line = winsim::from_utf8(argv[++i]);
    } else if (arg == "--trace") {
      with_trace = true;
    } else if (arg == "--help" || arg == "-h") {
      return Usage();
    } else if (path.empty() && !arg.starts_with("--")) {
      path = arg;
    } else {
      return Usage();
    }
  }
  if (path.empty()) return Usage();

  std::ifstream in(path);
  if (!in) {
    std::cerr << "zelt-scenario: cannot read " << path << "\n";
    return 1;
  }
  nlohmann::json description;
  try {
    description = nlohmann::json::parse(in);
  } catch (const nlohmann::json::exception& e) {
    std::cerr << "zelt-scenario: " << path << " is not valid JSON: " << e.what() << "\n";
    return 1;
  }

  ScenarioOutcome outcome;
  try {
    outcome = RunScenario(description, command_line, with_trace);
  } catch (const std::exception& e) {
    std::cerr << "zelt-scenario: " << path << ": " << e.what() << "\n";
    return 1;
  }

  if (description.contains("title")) std::cout << "scenario: " << description["title"].get<std::string>() << "\n";
  std::cout << "exit code: " << outcome.result.exit_code << (outcome.result.crashed ? " (crashed)" : "") << "\n";
  for (const auto& [log_path, text] : outcome.logs) {
    std::cout << "--- log " << winsim::to_utf8(log_path) << "\n" << text;
    if (!text.empty() && text.back() != '\n') std::cout << "\n";
  }
  if (outcome.logs.empty()) std::cout << "--- no log file\n";
  std::cout << "--- debugger output\n";
  for (const auto& line : outcome.debug_output) std::cout << winsim::to_utf8(line) << "\n";
  if (with_trace) std::cout << "--- calls\n" << outcome.trace.dump(1) << "\n";
  std::cout << "--- machine afterwards\n" << outcome.machine.dump(1) << "\n";
  return 0;
}
