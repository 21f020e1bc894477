// The cleanup log on a simulated disk.
#include <gtest/gtest.h>

#include <functional>

#include "cleanup_log.h"
#include "helper_fixture.h"

namespace {

using virtual_printer::AppendLogLine;
using virtual_printer::CleanupLogPath;
using virtual_printer::ReportFailure;

class CleanupLog : public HelperFixture {
 protected:
  // Runs `body` as a helper process with the temporary directory `temp` (default: the
  // machine's) and answers its process id.
  DWORD RunAsHelper(const std::function<void()>& body, const wchar_t* temp = nullptr) {
    winsim::ProcessSpec process_desc = DefaultSpec();
    if (temp != nullptr) process_desc.environment[L"TMP"] = temp;
    return machine
        .run(process_desc,
             [&] {
               body();
               return DWORD{0};
             })
        .process_id;
  }

  std::string Bytes(const std::wstring& path) { return fs.read_file(path).value_or("<absent>"); }

  static std::wstring FallbackPath(DWORD process_id) {
    return std::wstring(kTempDirectory) + L"\\ZELTVirtualPrinterCleanup-" + std::to_wstring(process_id) + L".log";
  }
};

TEST_F(CleanupLog, AbsentFileIsCreatedAndLaterLinesAreAppended) {
  ASSERT_FALSE(fs.exists(kLogPath));
  const DWORD pid = RunAsHelper([] {
    AppendLogLine(L"first");
    AppendLogLine(L"second");
  });
  // Local time of a new machine: 10:00:00 plus the clock's start; UTF-8 without BOM, CR LF.
  const std::string p = std::to_string(pid);
  EXPECT_EQ(Bytes(kLogPath), "2026-12-12 10:16:40.000 PID=" + p + " first\r\n2026-12-12 10:16:40.000 PID=" + p + " second\r\n");
}

TEST_F(CleanupLog, LinesOfOtherRunsAreKept) {
  fs.create_file(kLogPath, "2026-12-11 09:00:00.000 PID=8 earlier\r\n");
  const DWORD pid = RunAsHelper([] { AppendLogLine(L"now"); });
  std::vector<LogLine> lines = ParseLog(Bytes(kLogPath));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].message, L"earlier");
  EXPECT_EQ(lines[1].process_id, pid);
  EXPECT_EQ(lines[1].message, L"now");
}

TEST_F(CleanupLog, HardLinkedLogIsLeftAloneAndThePerProcessFileTakesTheLine) {
  fs.create_file(L"C:\\Users\\Public\\secret.txt", "keep");
  fs.create_hard_link(kLogPath, L"C:\\Users\\Public\\secret.txt");
  std::wstring path_seen;
  const DWORD pid = RunAsHelper([&] {
    AppendLogLine(L"one");
    path_seen = CleanupLogPath();
    // Once the planted link is gone, the regular file is used again.
    fs.remove(kLogPath);
    AppendLogLine(L"two");
  });
  EXPECT_EQ(Bytes(L"C:\\Users\\Public\\secret.txt"), "keep");
  EXPECT_EQ(path_seen, FallbackPath(pid));
  EXPECT_EQ(LogMessages(pid, FallbackPath(pid)), Lines{L"one"});
  EXPECT_EQ(LogMessages(pid), Lines{L"two"});
}

TEST_F(CleanupLog, LinkOrDirectoryInPlaceOfTheLogSendsTheLineToThePerProcessFile) {
  fs.create_file(L"C:\\Users\\Public\\target.txt", "keep");
  const std::vector<std::pair<const char*, std::function<void()>>> plants = {
      {"symbolic link", [&] { fs.create_symlink(kLogPath, L"C:\\Users\\Public\\target.txt", false); }},
      {"junction", [&] { fs.create_junction(kLogPath, L"C:\\Users\\Public"); }},
      {"directory", [&] { fs.create_directory(kLogPath); }},
  };
  for (const auto& [what, plant] : plants) {
    plant();
    const DWORD pid = RunAsHelper([] { AppendLogLine(L"line"); });
    EXPECT_EQ(LogMessages(pid, FallbackPath(pid)), Lines{L"line"}) << what;
    EXPECT_EQ(Bytes(L"C:\\Users\\Public\\target.txt"), "keep") << what;
    fs.remove(kLogPath);
  }
}

TEST_F(CleanupLog, UnusableTemporaryDirectoryLosesTheLineQuietly) {
  fs.create_directory(L"C:\\RealTemp");
  fs.create_junction(L"C:\\LinkedTemp", L"C:\\RealTemp");
  fs.create_file(L"C:\\FileTemp", "x");
  for (const wchar_t* temp : {L"C:\\NoSuchDirectory", L"C:\\LinkedTemp", L"C:\\FileTemp"}) {
    std::wstring path_seen = L"unset";
    DWORD error_after = 0;
    RunAsHelper(
        [&] {
          SetLastError(1234);
          AppendLogLine(L"lost");
          error_after = GetLastError();
          path_seen = CleanupLogPath();
        },
        temp);
    EXPECT_EQ(path_seen, L"") << temp;
    EXPECT_EQ(error_after, 1234u) << temp;
  }
  EXPECT_TRUE(fs.list(L"C:\\RealTemp").empty());
  EXPECT_EQ(Bytes(L"C:\\FileTemp"), "x");
}

TEST_F(CleanupLog, TrailingSeparatorsOfTheTemporaryDirectoryAreDropped) {
  fs.create_directory(L"C:\\Logs");
  const std::vector<std::pair<const wchar_t*, std::wstring>> cases = {
      {L"C:\\Logs\\", L"C:\\Logs\\ZELTVirtualPrinterCleanup.log"},
      {L"C:\\Logs/", L"C:\\Logs\\ZELTVirtualPrinterCleanup.log"},
      {L"C:\\Logs\\\\", L"C:\\Logs\\ZELTVirtualPrinterCleanup.log"},
      {L"C:\\", L"C:\\ZELTVirtualPrinterCleanup.log"},
  };
  for (const auto& [temp, expected] : cases) {
    std::wstring path_seen;
    const DWORD pid = RunAsHelper(
        [&] {
          AppendLogLine(L"here");
          path_seen = CleanupLogPath();
        },
        temp);
    EXPECT_EQ(path_seen, expected) << temp;
    EXPECT_EQ(LogMessages(pid, expected), Lines{L"here"}) << temp;
  }
}

TEST_F(CleanupLog, TextOutsideAsciiIsWrittenAsUtf8) {
  // U+00E4, U+65E5 U+672C, and U+1F600 as its surrogate pair.
  const std::wstring message = L"Z\xE4hler \x65E5\x672C \xD83D\xDE00";
  const DWORD pid = RunAsHelper([&] { AppendLogLine(message); });
  EXPECT_EQ(Bytes(kLogPath), "2026-12-12 10:16:40.000 PID=" + std::to_string(pid) +
                                 " Z\xC3\xA4hler \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80\r\n");
}

TEST_F(CleanupLog, ReportedFailureGoesToTheDebuggerAndTheLog) {
  const DWORD pid = RunAsHelper([] { ReportFailure(L"DeletePrinterQueue", 1801); });
  const std::wstring text = L"[ZELTVirtualPrinterCleanup] DeletePrinterQueue failed, error=1801";
  EXPECT_EQ(machine.debug_output(), Lines{text});
  EXPECT_EQ(LogMessages(pid), Lines{text});
}

TEST_F(CleanupLog, FailedWriteIsToldToTheDebuggerOnly) {
  machine.faults().fail_all("WriteFile", ERROR_DISK_FULL);
  RunAsHelper([] { AppendLogLine(L"lost"); });
  EXPECT_EQ(machine.debug_output(), Lines{L"WriteFile(cleanup log) failed"});
  EXPECT_EQ(Bytes(kLogPath), "");
}

TEST_F(CleanupLog, OverlongLineIsCutToFit) {
  const DWORD pid = RunAsHelper([] { AppendLogLine(std::wstring(5000, L'x')); });
  const std::string bytes = Bytes(kLogPath);
  EXPECT_EQ(bytes.size(), virtual_printer::kMaxLogLineLength);  // ASCII: one byte a unit
  std::vector<LogLine> lines = ParseLog(bytes);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].process_id, pid);
  EXPECT_EQ(lines[0].message, std::wstring(lines[0].message.size(), L'x'));
}

TEST_F(CleanupLog, CutNeverSplitsASurrogatePair) {
  SYSTEMTIME time{};
  time.wYear = 2026;
  const std::wstring prefix = virtual_printer::FormatLogLine(time, 4000, L"");
  // The pair straddles the last unit that fits.
  const size_t room = virtual_printer::kMaxLogLineLength - prefix.size();
  std::wstring message(room - 1, L'a');
  message += L"\xD83D\xDE00";
  const std::wstring line = virtual_printer::FormatLogLine(time, 4000, message);
  EXPECT_EQ(line.size(), virtual_printer::kMaxLogLineLength - 1);
  EXPECT_EQ(line.substr(line.size() - 3), L"a\r\n");
}

TEST_F(CleanupLog, OverlongStepNameIsCutAndTheErrorKept) {
  const std::wstring text = virtual_printer::FormatFailureText(std::wstring(400, L's'), 4294967295u);
  EXPECT_EQ(text.size(), virtual_printer::kMaxFailureTextLength);
  EXPECT_EQ(text.substr(0, 29), L"[ZELTVirtualPrinterCleanup] s");
  EXPECT_EQ(text.substr(text.size() - 26), L"s failed, error=4294967295");
  const DWORD pid = RunAsHelper([] { ReportFailure(std::wstring(400, L's'), 5); });
  ASSERT_EQ(LogMessages(pid).size(), 1u);
  EXPECT_EQ(LogMessages(pid)[0].size(), virtual_printer::kMaxFailureTextLength);
}

}  // namespace
