// The helper's real entry, end to end on a simulated machine.
#include <gtest/gtest.h>

#include <winsim/registry.h>

#include "helper_fixture.h"

namespace {

const std::wstring kInvalidInvocation = L"[ZELTVirtualPrinterCleanup] InvalidPackageStagedHelperInvocation failed, error=87";
const std::wstring kModeUnavailable = L"[ZELTVirtualPrinterCleanup] HelperModeUnavailable failed, error=50";
const std::wstring kClosingLine = std::wstring(L"ExitCode=1 LogPath=\"") + kLogPath + L"\"";

class HelperEntry : public HelperFixture {};

struct RejectedCommandLine {
  const char* what;
  std::wstring arguments;  // after the program name, as typed
};

class HelperEntryRejects : public HelperFixture, public ::testing::WithParamInterface<RejectedCommandLine> {};

TEST_P(HelperEntryRejects, InvalidCommandLineEndsWithOneFailureLineAndNoModeLine) {
  winsim::ProcessSpec process_desc = DefaultSpec();
  process_desc.command_line = L"\"C:\\Program Files\\ZELT\\zeltvpcleanup.exe\"" + GetParam().arguments;
  HelperRun run = RunCommandLine(process_desc);
  EXPECT_EQ(run.exit_code, 1u);
  EXPECT_EQ(run.log, Lines{kInvalidInvocation});
  EXPECT_EQ(run.debug, Lines{kInvalidInvocation});
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, HelperEntryRejects,
    ::testing::Values(
        RejectedCommandLine{"no arguments", L""},
        RejectedCommandLine{"unknown switch", L" --remove-everything \"C:\\Program Files\\ZELT\""},
        RejectedCommandLine{"mode 1 in capitals", L" --VIRTUAL-PRINTER-ONLY \"C:\\Program Files\\ZELT\""},
        RejectedCommandLine{"empty directory", L" --virtual-printer-only \"\""},
        RejectedCommandLine{"target on with 4", L" --prepare-virtual-printer \"C:\\Program Files\\ZELT\" --target on"},
        RejectedCommandLine{"target off with 6",
                            L" --prepare-virtual-printer \"C:\\Program Files\\ZELT\" --target off --version 1.2.3"},
        RejectedCommandLine{"two-part version",
                            L" --verify-reusable-virtual-printer \"C:\\Program Files\\ZELT\" --version 1.2"},
        RejectedCommandLine{"third argument", L" --recover-ownerless-legacy \"C:\\Program Files\\ZELT\" extra"}));

struct AcceptedCommandLine {
  const char* what;
  std::vector<std::wstring> arguments;
  std::wstring mode_name;
  // Until a mode's handler exists it is reported as unavailable between the two result lines.
  DWORD exit_code = 1;
  Lines failures = {kModeUnavailable};
};

class HelperEntryAccepts : public HelperFixture, public ::testing::WithParamInterface<AcceptedCommandLine> {};

TEST_P(HelperEntryAccepts, ValidInvocationWritesOpeningAndClosingLines) {
  winsim::ProcessSpec process_desc = DefaultSpec();
  std::wstring command_line = QuoteArgument(kHelperPath);
  for (const auto& a : GetParam().arguments) command_line += L" " + QuoteArgument(a);
  process_desc.command_line = command_line;
  HelperRun run = RunCommandLine(process_desc);
  EXPECT_EQ(run.exit_code, GetParam().exit_code);
  Lines log = {L"Mode=" + GetParam().mode_name + L" TargetDirectory=\"C:\\Program Files\\ZELT\""};
  log.insert(log.end(), GetParam().failures.begin(), GetParam().failures.end());
  log.push_back(L"ExitCode=" + std::to_wstring(GetParam().exit_code) + L" LogPath=\"" + kLogPath + L"\"");
  EXPECT_EQ(run.log, log);
  EXPECT_EQ(run.debug, GetParam().failures);
}

// Mode 1 on a machine without the virtual printer has nothing to remove.
const DWORD kNothingToRemove = 0;

INSTANTIATE_TEST_SUITE_P(
    Modes, HelperEntryAccepts,
    ::testing::Values(
        AcceptedCommandLine{"mode 1", {L"--virtual-printer-only", kInstallDirectory}, L"VirtualPrinterOnly",
                            kNothingToRemove, {}},
        AcceptedCommandLine{"mode 2 off",
                            {L"--prepare-virtual-printer", kInstallDirectory, L"--target", L"off"},
                            L"PrepareVirtualPrinter"},
        AcceptedCommandLine{"mode 2 on",
                            {L"--prepare-virtual-printer", kInstallDirectory, L"--target", L"on", L"--version", L"1.2.3"},
                            L"PrepareVirtualPrinter"},
        AcceptedCommandLine{"mode 3",
                            {L"--verify-reusable-virtual-printer", kInstallDirectory, L"--version", L"1.2.3"},
                            L"VerifyReusableVirtualPrinter"},
        AcceptedCommandLine{"mode 4", {L"--recover-ownerless-legacy", kInstallDirectory}, L"RecoverOwnerlessLegacy"},
        AcceptedCommandLine{"mode 9", {L"--prepare-zelt-user-data", kInstallDirectory}, L"PrepareZeltUserData"},
        AcceptedCommandLine{"mode 10", {L"--disable-auto-updates-as-user", kInstallDirectory}, L"DisableAutoUpdatesAsUser"},
        AcceptedCommandLine{"mode 11", {L"--clear-update-reminder-as-user", kInstallDirectory},
                            L"ClearUpdateReminderAsUser"},
        // Normalised: separators, a trailing separator and the long-path prefix.
        AcceptedCommandLine{"mode 1, slashes", {L"--virtual-printer-only", L"C:/Program Files/ZELT/"}, L"VirtualPrinterOnly",
                            kNothingToRemove, {}},
        AcceptedCommandLine{"mode 1, long path", {L"--virtual-printer-only", L"\\\\?\\C:\\Program Files\\ZELT"},
                            L"VirtualPrinterOnly", kNothingToRemove, {}}));

TEST_F(HelperEntry, Mode12MasksTheTargetDirectory) {
  HelperRun run = RunHelper({L"--remove-windows-ocr-for-install", kInstallDirectory});
  EXPECT_EQ(run.exit_code, 1u);
  EXPECT_EQ(run.log, (Lines{L"Mode=RemoveWindowsOcrForInstall TargetDirectory=\"******\"", kModeUnavailable, kClosingLine}));
}

TEST_F(HelperEntry, TargetSpelledInAnotherCaseIsAcceptedAndKeepsTheArgumentsSpelling) {
  HelperRun run = RunHelper({L"--virtual-printer-only", L"C:\\PROGRAM FILES\\zelt"});
  EXPECT_EQ(run.exit_code, kNothingToRemove);
  ASSERT_FALSE(run.log.empty());
  EXPECT_EQ(run.log[0], L"Mode=VirtualPrinterOnly TargetDirectory=\"C:\\PROGRAM FILES\\zelt\"");
  EXPECT_EQ(run.log.back(), std::wstring(L"ExitCode=0 LogPath=\"") + kLogPath + L"\"");
}

TEST_F(HelperEntry, TargetOnASecondLocalDriveIsAccepted) {
  fs.set_drive(L'E', DRIVE_REMOVABLE);
  fs.create_directory(L"E:\\ZELT");
  HelperRun run = RunHelper({L"--virtual-printer-only", L"E:\\ZELT"});
  ASSERT_FALSE(run.log.empty());
  EXPECT_EQ(run.log[0], L"Mode=VirtualPrinterOnly TargetDirectory=\"E:\\ZELT\"");
}

struct RejectedTarget {
  const char* what;
  std::wstring target;
  Lines failures;  // before the final InvalidPackageStagedHelperInvocation
};

class HelperEntryRejectsTarget : public HelperFixture, public ::testing::WithParamInterface<RejectedTarget> {
 protected:
  HelperEntryRejectsTarget() {
    fs.set_drive(L'N', DRIVE_REMOTE);
    fs.create_directory(L"N:\\ZELT");
    fs.create_junction(L"C:\\ZELTLink", kInstallDirectory);
    fs.create_junction(L"C:\\Apps", L"C:\\Program Files");
    fs.create_symlink(L"C:\\ZELTSymlink", kInstallDirectory, true);
    fs.create_file(L"C:\\Program Files\\ZELT\\readme.txt", "text");
  }
};

TEST_P(HelperEntryRejectsTarget, ReportsTheFailingStepThenTheInvalidInvocation) {
  HelperRun run = RunHelper({L"--virtual-printer-only", GetParam().target});
  EXPECT_EQ(run.exit_code, 1u);
  Lines expected = GetParam().failures;
  expected.push_back(kInvalidInvocation);
  EXPECT_EQ(run.log, expected);
  EXPECT_EQ(run.debug, expected);
}

const Lines kBadName = {L"[ZELTVirtualPrinterCleanup] NormalizePackageTargetPath failed, error=123"};
const Lines kReparsePoint = {L"[ZELTVirtualPrinterCleanup] ValidatePackageDirectoryPath failed, error=4393"};

INSTANTIATE_TEST_SUITE_P(
    Targets, HelperEntryRejectsTarget,
    ::testing::Values(
        RejectedTarget{"network share", L"\\\\server\\share\\ZELT", kBadName},
        RejectedTarget{"long UNC", L"\\\\?\\UNC\\server\\share\\ZELT", kBadName},
        RejectedTarget{"device path", L"\\\\.\\C:\\Program Files\\ZELT", kBadName},
        RejectedTarget{"relative", L"Program Files\\ZELT", kBadName},
        RejectedTarget{"drive-relative", L"C:Program Files\\ZELT", kBadName},
        RejectedTarget{"dot-dot", L"C:\\Program Files\\ZELT\\..\\ZELT", kBadName},
        RejectedTarget{"trailing dot", L"C:\\Program Files\\ZELT.", kBadName},
        RejectedTarget{"trailing blank", L"C:\\Program Files\\ZELT ", kBadName},
        RejectedTarget{"remote drive", L"N:\\ZELT", kBadName},
        RejectedTarget{"drive that does not exist", L"Q:\\ZELT", kBadName},
        RejectedTarget{"junction as the target", L"C:\\ZELTLink", kReparsePoint},
        RejectedTarget{"junction on the path", L"C:\\Apps\\ZELT", kReparsePoint},
        RejectedTarget{"symbolic link", L"C:\\ZELTSymlink", kReparsePoint},
        RejectedTarget{"a file", L"C:\\Program Files\\ZELT\\readme.txt", kReparsePoint},
        RejectedTarget{"missing",
                       L"C:\\Program Files\\Missing",
                       {L"[ZELTVirtualPrinterCleanup] OpenPackageDirectoryPath failed, error=2"}}));

TEST_F(HelperEntry, ExecutableUnderAnotherNameIsRefused) {
  fs.create_file(L"C:\\Program Files\\ZELT\\setup.exe", "MZ");
  winsim::ProcessSpec process_desc = DefaultSpec();
  process_desc.image_path = L"C:\\Program Files\\ZELT\\setup.exe";
  HelperRun run = RunHelper({L"--virtual-printer-only", kInstallDirectory}, process_desc);
  EXPECT_EQ(run.exit_code, 1u);
  EXPECT_EQ(run.log, (Lines{L"[ZELTVirtualPrinterCleanup] ValidatePackageHelperLocation failed, error=123",
                            kInvalidInvocation}));
}

TEST_F(HelperEntry, BootstrapNameInAnyCaseIsAccepted) {
  fs.create_file(L"C:\\Program Files\\ZELT\\ZeltVpBootstrap.EXE", "MZ");
  winsim::ProcessSpec process_desc = DefaultSpec();
  process_desc.image_path = L"C:\\Program Files\\ZELT\\ZeltVpBootstrap.EXE";
  HelperRun run = RunHelper({L"--virtual-printer-only", kInstallDirectory}, process_desc);
  ASSERT_FALSE(run.log.empty());
  EXPECT_EQ(run.log[0], L"Mode=VirtualPrinterOnly TargetDirectory=\"C:\\Program Files\\ZELT\"");
}

TEST_F(HelperEntry, ProgramDirectoryReachedThroughAJunctionIsRefused) {
  fs.create_junction(L"C:\\ZELTLink", kInstallDirectory);
  winsim::ProcessSpec process_desc = DefaultSpec();
  process_desc.image_path = L"C:\\ZELTLink\\zeltvpcleanup.exe";
  HelperRun run = RunHelper({L"--virtual-printer-only", kInstallDirectory}, process_desc);
  EXPECT_EQ(run.exit_code, 1u);
  EXPECT_EQ(run.log, (Lines{L"[ZELTVirtualPrinterCleanup] ValidatePackageDirectoryPath failed, error=4393",
                            L"[ZELTVirtualPrinterCleanup] ValidatePackageHelperLocation failed, error=123",
                            kInvalidInvocation}));
}

// The launch payload is not verified yet, so no launch mode passes validation.
TEST_F(HelperEntry, LaunchModesAreRefusedWithoutAVerifiedPayload) {
  for (const wchar_t* launch_switch : {L"--launch-tray-as-user", L"--launch-tray-via-explorer", L"--launch-zelt-as-user",
                                       L"--launch-zelt-via-explorer"}) {
    HelperRun run = RunHelper({launch_switch, kInstallDirectory});
    EXPECT_EQ(run.exit_code, 1u) << launch_switch;
    EXPECT_EQ(run.log, (Lines{L"[ZELTVirtualPrinterCleanup] ValidatePackageInvocationTarget failed, error=5",
                              kInvalidInvocation}))
        << launch_switch;
  }
}

TEST_F(HelperEntry, UserDataModeWithoutASessionEndsWithoutClosingLine) {
  machine.faults().fail_all("ProcessIdToSessionId", ERROR_ACCESS_DENIED);
  HelperRun run = RunHelper({L"--prepare-zelt-user-data", kInstallDirectory});
  EXPECT_EQ(run.exit_code, 1u);
  EXPECT_EQ(run.log, (Lines{L"Mode=PrepareZeltUserData TargetDirectory=\"C:\\Program Files\\ZELT\"",
                            L"[ZELTVirtualPrinterCleanup] CurrentProcessSessionId failed, error=5"}));
}

TEST_F(HelperEntry, FailedCommandLineSplitIsReportedWithItsError) {
  machine.faults().fail_all("CommandLineToArgvW", ERROR_NOT_ENOUGH_MEMORY);
  HelperRun run = RunHelper({L"--virtual-printer-only", kInstallDirectory});
  EXPECT_EQ(run.exit_code, 1u);
  EXPECT_EQ(run.log, Lines{L"[ZELTVirtualPrinterCleanup] CommandLineToArgvW failed, error=8"});
}

TEST_F(HelperEntry, FailedModulePathQueryIsReportedWithItsError) {
  machine.faults().fail_all("GetModuleFileNameW", ERROR_ACCESS_DENIED);
  HelperRun run = RunHelper({L"--virtual-printer-only", kInstallDirectory});
  EXPECT_EQ(run.exit_code, 1u);
  EXPECT_EQ(run.log, Lines{L"[ZELTVirtualPrinterCleanup] GetModuleFileNameW failed, error=5"});
}

TEST_F(HelperEntry, LongProgramPathIsReadWhole) {
  std::wstring directory = L"C:\\Program Files\\ZELT";
  for (int i = 0; i < 8; ++i) directory += L"\\" + std::wstring(60, static_cast<wchar_t>(L'a' + i));
  fs.create_file(directory + L"\\zeltvpcleanup.exe", "MZ");
  winsim::ProcessSpec process_desc = DefaultSpec();
  process_desc.image_path = directory + L"\\zeltvpcleanup.exe";
  HelperRun run = RunHelper({L"--virtual-printer-only", kInstallDirectory}, process_desc);
  ASSERT_FALSE(run.log.empty());
  EXPECT_EQ(run.log[0], L"Mode=VirtualPrinterOnly TargetDirectory=\"C:\\Program Files\\ZELT\"");
}

TEST_F(HelperEntry, ProgramPathBeyondTheLongestBufferIsRefused) {
  winsim::ProcessSpec process_desc = DefaultSpec();
  process_desc.image_path = L"C:\\" + std::wstring(32800, L'a') + L"\\zeltvpcleanup.exe";
  HelperRun run = RunHelper({L"--virtual-printer-only", kInstallDirectory}, process_desc);
  EXPECT_EQ(run.exit_code, 1u);
  EXPECT_EQ(run.log, Lines{L"[ZELTVirtualPrinterCleanup] GetModuleFileNameW failed, error=206"});
}

TEST_F(HelperEntry, WithoutAUsableLogTheExitCodeIsTheSameAndFailuresStillReachTheDebugger) {
  winsim::ProcessSpec process_desc = DefaultSpec();
  process_desc.environment[L"TMP"] = L"C:\\NoSuchDirectory";
  // An owner marker without "Installed" cannot be read: the cleanup answers 11.
  machine.component<winsim::Registry>().set_string(L"HKLM\\SOFTWARE\\ZELT\\VirtualPrinter", L"OwnerInstallPath",
                                                   kInstallDirectory);
  HelperRun valid = RunHelper({L"--virtual-printer-only", kInstallDirectory}, process_desc);
  EXPECT_EQ(valid.exit_code, 11u);
  EXPECT_EQ(valid.debug, (Lines{L"[ZELTVirtualPrinterCleanup] ValidateOwnerMarkerContract failed, error=13",
                                L"[ZELTVirtualPrinterCleanup] ReadOwnerInstallPath failed, error=13"}));
  HelperRun invalid = RunHelper({L"--virtual-printer-only"}, process_desc);
  EXPECT_EQ(invalid.exit_code, 1u);
  EXPECT_EQ(invalid.debug, Lines{kInvalidInvocation});
  EXPECT_FALSE(fs.exists(L"C:\\NoSuchDirectory"));
  EXPECT_FALSE(fs.exists(kLogPath));
}

TEST_F(HelperEntry, ClosingLineCarriesAnEmptyPathWhenTheLogCouldNotBeOpenedForIt) {
  DWORD code = 0;
  machine.run(DefaultSpec(), [&] {
    // The first open is the one that looks up the path for the line.
    machine.faults().fail_nth("CreateFileW", 1, ERROR_ACCESS_DENIED);
    code = static_cast<DWORD>(virtual_printer::ReportExitCode(13));
    return code;
  });
  EXPECT_EQ(code, 13u);
  std::optional<std::string> bytes = fs.read_file(kLogPath);
  ASSERT_TRUE(bytes.has_value());
  std::vector<LogLine> lines = ParseLog(*bytes);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].message, L"ExitCode=13 LogPath=\"\"");
}

}  // namespace
