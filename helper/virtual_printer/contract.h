// The virtual printer's contract: every fixed name, path, key and value of the set of Windows
// objects that make up the virtual printer, and of the owner marker that records which
// installation owns it. Nothing else spells these names.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace virtual_printer {

// Spooler objects. Names of Windows objects are compared without regard to case.
inline constexpr wchar_t kPrinterQueueName[] = L"ZELT Printer";
inline constexpr wchar_t kPrinterDriverName[] = L"ZELT Printer Driver";
inline constexpr wchar_t kPrinterEnvironment[] = L"Windows x64";
inline constexpr DWORD kPrinterDriverVersion = 3;  // the user-mode PostScript class
inline constexpr wchar_t kPortName[] = L"ZELTPort:";
inline constexpr wchar_t kPortMonitorName[] = L"ZELT Port Monitor";

// The monitor's registry key (HKLM, 64-bit view): the monitors key joined with the monitor
// name; its only value is "Driver", the port monitor DLL's name.
inline constexpr wchar_t kMonitorsKeyPath[] = L"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors";
inline constexpr wchar_t kMonitorDriverValueName[] = L"Driver";

// Files in the system directory.
inline constexpr wchar_t kPortMonitorDll[] = L"ZELTPort.dll";
inline constexpr wchar_t kPortMonitorUiDll[] = L"ZELTPortUI.dll";

// Files and directories in the target directory.
inline constexpr wchar_t kTrayProgram[] = L"zelttray.exe";
inline constexpr wchar_t kEditorProgram[] = L"ZELT.exe";
inline constexpr wchar_t kGhostscriptLibrary[] = L"gsdll64.dll";
inline constexpr wchar_t kDriverPackageDirectory[] = L"driver";
inline constexpr wchar_t kDriverPackageInf[] = L"ZELTPSDriver.inf";
inline constexpr wchar_t kDriverPackageCatalog[] = L"ZELTPSDriver.cat";
inline constexpr wchar_t kDriverPackagePpd[] = L"ZELTPSDriver.ppd";
// The package directory's entries are checked in lower case.
inline constexpr wchar_t kDriverPackageInfLower[] = L"zeltpsdriver.inf";
inline constexpr wchar_t kDriverPackageCatalogLower[] = L"zeltpsdriver.cat";
inline constexpr wchar_t kDriverPackagePpdLower[] = L"zeltpsdriver.ppd";

// The driver as the spooler installs it: the system directory joined with these four
// components holds the driver's files.
inline constexpr const wchar_t* kInstalledDriverDirectoryComponents[] = {L"spool", L"drivers", L"x64", L"3"};
inline constexpr wchar_t kInstalledDriverFile[] = L"PSCRIPT5.DLL";
inline constexpr wchar_t kInstalledConfigFile[] = L"PS5UI.DLL";
inline constexpr wchar_t kInstalledDataFile[] = L"ZELTPSDriver.ppd";
inline constexpr wchar_t kInstalledHelpFile[] = L"PSCRIPT.HLP";
inline constexpr const wchar_t* kInstalledDependentFiles[] = {L"ps_schm.gdl", L"pscript.ntf"};

// The driver package INF's metadata.
inline constexpr wchar_t kInfModelName[] = L"ZELT Printer Driver";
inline constexpr wchar_t kInfInstallSection[] = L"InstallSection";
inline constexpr wchar_t kInfHardwareId[] = L"ZELTPS_Printer_1";

// The tray program's Run value (HKLM, 64-bit view).
inline constexpr wchar_t kRunKeyPath[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr wchar_t kRunValueName[] = L"ZELTTray";

// The owner marker (HKLM, 64-bit view; the same path must not exist in the 32-bit view).
inline constexpr wchar_t kOwnerMarkerKeyPath[] = L"SOFTWARE\\ZELT\\VirtualPrinter";
inline constexpr wchar_t kOwnerMarkerParentKeyPath[] = L"SOFTWARE\\ZELT";
inline constexpr wchar_t kOwnerMarkerSubkeyName[] = L"VirtualPrinter";
inline constexpr wchar_t kOwnerInstallPathValue[] = L"OwnerInstallPath";
inline constexpr wchar_t kOwnerProductCodeValue[] = L"OwnerProductCode";
inline constexpr wchar_t kInstalledValue[] = L"Installed";
inline constexpr wchar_t kVersionValue[] = L"Version";
inline constexpr wchar_t kRuntimePayloadCompleteValue[] = L"RuntimePayloadComplete";
inline constexpr wchar_t kRecoveryNonceValue[] = L"RecoveryNonce";
inline constexpr wchar_t kRecoveryTemporaryValue[] = L"RecoveryTemporary";

// The print spooler service.
inline constexpr wchar_t kSpoolerService[] = L"Spooler";

// Joins a directory and a name with one backslash.
std::wstring JoinPath(std::wstring_view directory, std::wstring_view name);
// The monitor's registry key path.
std::wstring MonitorKeyPath();

}  // namespace virtual_printer
