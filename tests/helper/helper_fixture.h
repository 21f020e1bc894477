// A simulated machine with the helper installed, and runs of its real entry on it.
//
//   class MyTest : public HelperFixture {};
//   TEST_F(MyTest, X) {
//     HelperRun run = RunHelper({L"--virtual-printer-only", kInstallDirectory});
//     EXPECT_EQ(run.exit_code, 1u);
//     EXPECT_EQ(run.log, (Lines{L"Mode=...", ...}));
//   }
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <initializer_list>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <winsim/filesystem.h>
#include <winsim/machine.h>
#include <winsim/text.h>

#include "helper_entry.h"

using Lines = std::vector<std::wstring>;

inline constexpr wchar_t kInstallDirectory[] = L"C:\\Program Files\\ZELT";
inline constexpr wchar_t kHelperPath[] = L"C:\\Program Files\\ZELT\\zeltvpcleanup.exe";
// Where the log goes with the machine's default environment (TMP and TEMP).
inline constexpr wchar_t kTempDirectory[] = L"C:\\Windows\\TEMP";
inline constexpr wchar_t kLogPath[] = L"C:\\Windows\\TEMP\\ZELTVirtualPrinterCleanup.log";

struct HelperRun {
  DWORD exit_code = 0;
  DWORD process_id = 0;
  Lines log;    // messages of this run's lines in the regular log, in order
  Lines debug;  // debugger output of this run
};

// Quotes one argument so that CommandLineToArgvW gives it back unchanged.
inline std::wstring QuoteArgument(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  quoted += L'"';
  return quoted;
}

// One log line: "yyyy-mm-dd hh:mm:ss.mmm PID=n message\r\n".
struct LogLine {
  DWORD process_id = 0;
  std::wstring message;
};

// Every line of a log file's bytes; a line out of format fails the test.
inline std::vector<LogLine> ParseLog(const std::string& bytes) {
  static const std::regex line_format(R"((\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}) PID=(\d+) ([^\r\n]*)\r\n)");
  std::vector<LogLine> lines;
  auto begin = bytes.cbegin();
  std::smatch match;
  while (begin != bytes.cend()) {
    if (!std::regex_search(begin, bytes.cend(), match, line_format, std::regex_constants::match_continuous)) {
      ADD_FAILURE() << "log text out of format: " << std::string(begin, bytes.cend());
      break;
    }
    lines.push_back({static_cast<DWORD>(std::stoul(match[2].str())), winsim::from_utf8(match[3].str())});
    begin = match[0].second;
  }
  return lines;
}

class HelperFixture : public ::testing::Test {
 protected:
  HelperFixture() : fs(winsim::file_system(machine)) {
    fs.create_directory(kTempDirectory);
    fs.create_file(kHelperPath, "MZ");
  }

  // The messages of `process_id`'s lines in the log file at `path` (none if it is absent).
  Lines LogMessages(DWORD process_id, const std::wstring& path = kLogPath) {
    Lines messages;
    if (std::optional<std::string> bytes = fs.read_file(path))
      for (const LogLine& line : ParseLog(*bytes))
        if (line.process_id == process_id) messages.push_back(line.message);
    return messages;
  }

  // Runs the helper's entry as a new process with `arguments` after the program name.
  HelperRun RunHelper(std::initializer_list<std::wstring> arguments, winsim::ProcessSpec process_desc = DefaultSpec()) {
    std::wstring command_line = QuoteArgument(process_desc.image_path);
    for (const std::wstring& argument : arguments) command_line += L" " + QuoteArgument(argument);
    process_desc.command_line = command_line;
    return RunCommandLine(process_desc);
  }

  // Runs the helper with `process_desc.command_line` exactly as given.
  HelperRun RunCommandLine(const winsim::ProcessSpec& process_desc) {
    const size_t debug_before = machine.debug_output().size();
    winsim::RunResult result =
        machine.run(process_desc, [] { return static_cast<DWORD>(wWinMain(nullptr, nullptr, GetCommandLineW(), 0)); });
    HelperRun run;
    run.exit_code = result.exit_code;
    run.process_id = result.process_id;
    run.log = LogMessages(result.process_id);
    const auto& debug = machine.debug_output();
    run.debug.assign(debug.begin() + static_cast<std::ptrdiff_t>(debug_before), debug.end());
    return run;
  }

  static winsim::ProcessSpec DefaultSpec() {
    winsim::ProcessSpec process_desc;
    process_desc.image_path = kHelperPath;
    return process_desc;
  }

  static std::wstring Failure(const std::wstring& step, DWORD error) {
    return L"[ZELTVirtualPrinterCleanup] " + step + L" failed, error=" + std::to_wstring(error);
  }

  winsim::Machine machine;
  winsim::FileSystem& fs;
};
