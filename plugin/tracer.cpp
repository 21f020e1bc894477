#include "tracer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "tarnpal.h"

namespace {

// Offsets of the settings block.
constexpr size_t kLevelOffset = 0;
constexpr size_t kOutputOffset = 4;
constexpr size_t kSuppressEventLogOffset = 8;
constexpr size_t kLogPathOffset = 12;
constexpr size_t kLogPathUnits = 261;
constexpr size_t kExecutableOffset = 534;
constexpr size_t kExecutableUnits = 260;
constexpr size_t kEventSourceOffset = 1054;
constexpr size_t kEventSourceUnits = 260;
constexpr size_t kDumpFlagOffset = 3140;

constexpr DWORD kModulePathUnits = 260;
constexpr size_t kLogValueUnits = 260;
constexpr size_t kScopeNameUnits = 520;

void PutInt(uint8_t* block, size_t offset, int value) {
  const uint32_t bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) block[offset + i] = static_cast<uint8_t>(bits >> (8 * i));
}

int GetInt(const uint8_t* block, size_t offset) {
  uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(block[offset + i]) << (8 * i);
  return static_cast<int>(bits);
}

// Writes at most units − 1 code units and a terminator.
void PutText(uint8_t* block, size_t offset, size_t units, const std::wstring& text) {
  const size_t count = text.size() < units ? text.size() : units - 1;
  for (size_t i = 0; i < count; ++i) {
    const uint16_t unit = static_cast<uint16_t>(text[i]);
    block[offset + 2 * i] = static_cast<uint8_t>(unit);
    block[offset + 2 * i + 1] = static_cast<uint8_t>(unit >> 8);
  }
  block[offset + 2 * count] = 0;
  block[offset + 2 * count + 1] = 0;
}

std::wstring GetText(const uint8_t* block, size_t offset, size_t units) {
  std::wstring text;
  for (size_t i = 0; i < units; ++i) {
    const uint16_t unit = static_cast<uint16_t>(block[offset + 2 * i] | (block[offset + 2 * i + 1] << 8));
    if (unit == 0) break;
    text += static_cast<wchar_t>(unit);
  }
  return text;
}

class RegistryKey {
 public:
  RegistryKey(HKEY root, const wchar_t* path, REGSAM access) {
    if (RegOpenKeyExW(root, path, 0, access, &key_) != ERROR_SUCCESS) key_ = nullptr;
  }
  ~RegistryKey() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

class ScopedHandle {
 public:
  explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
  ~ScopedHandle() {
    if (valid()) CloseHandle(handle_);
  }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

bool ReadDword(HKEY key, const std::wstring& name, DWORD& value) {
  DWORD type = 0;
  DWORD data = 0;
  DWORD size = sizeof(data);
  if (RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(&data), &size) != ERROR_SUCCESS)
    return false;
  if (type != REG_DWORD || size != sizeof(data)) return false;
  value = data;
  return true;
}

// Text crosses the API as wchar_t units (520 bytes on Windows); it need not carry its
// terminator.
std::wstring ReadString(HKEY key, const std::wstring& name) {
  wchar_t buffer[kLogValueUnits] = {};
  DWORD type = 0;
  DWORD size = sizeof(buffer);
  if (RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size) != ERROR_SUCCESS)
    return {};
  if (type != REG_SZ && type != REG_EXPAND_SZ) return {};
  return std::wstring(buffer, wcsnlen(buffer, size / sizeof(wchar_t)));
}

uint64_t FileSize(const std::wstring& path, bool& exists) {
  ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size;
  exists = file.valid() && GetFileSizeEx(file.get(), &size);
  return exists ? static_cast<uint64_t>(size.QuadPart) : 0;
}

void EmptyOversizedLog(const std::wstring& path) {
  bool exists = false;
  if (FileSize(path, exists) <= kTraceLogSizeLimit || !exists) return;
  ScopedHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

std::wstring ExecutableBaseName() {
  wchar_t path[kModulePathUnits] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, kModulePathUnits);
  if (length == 0 || length >= kModulePathUnits) return {};
  std::wstring name(path, length);
  const size_t slash = name.find_last_of(L"\\/");
  if (slash != std::wstring::npos) name.erase(0, slash + 1);
  const size_t dot = name.rfind(L'.');
  if (dot != std::wstring::npos) name.erase(dot);
  return name;
}

void AppendToLog(const std::wstring& path, const std::wstring& line) {
  ScopedHandle file(CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return;
  const std::string bytes = "\n" + TraceUtf8(line);
  DWORD written = 0;
  WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

void ReportToEventLog(const std::wstring& line, int level) {
  HANDLE source = RegisterEventSourceW(nullptr, kTraceEventLogSource);
  if (source == nullptr) return;
  WORD type = EVENTLOG_SUCCESS;
  if (level == kTraceLevelError) type = EVENTLOG_ERROR_TYPE;
  else if (level == kTraceLevelWarning) type = EVENTLOG_WARNING_TYPE;
  else if (level == kTraceLevelInformation) type = EVENTLOG_INFORMATION_TYPE;
  LPCWSTR strings[1] = {line.c_str()};
  ReportEventW(source, type, 0, 0, nullptr, 1, 0, strings, nullptr);
  DeregisterEventSource(source);
}

CTracer* g_plugin_tracer = nullptr;

}  // namespace

TraceBlock SerializeTraceSettings(const TraceSettings& settings) {
  TraceBlock block{};
  PutInt(block.data(), kLevelOffset, settings.level);
  PutInt(block.data(), kOutputOffset, settings.output);
  PutInt(block.data(), kSuppressEventLogOffset, settings.suppress_event_log);
  PutText(block.data(), kLogPathOffset, kLogPathUnits, settings.log_path);
  PutText(block.data(), kExecutableOffset, kExecutableUnits, settings.executable);
  PutText(block.data(), kEventSourceOffset, kEventSourceUnits, settings.event_source);
  PutInt(block.data(), kDumpFlagOffset, settings.dump_flag);
  return block;
}

TraceSettings DeserializeTraceSettings(const uint8_t* block) {
  TraceSettings settings;
  settings.level = GetInt(block, kLevelOffset);
  settings.output = GetInt(block, kOutputOffset);
  settings.suppress_event_log = GetInt(block, kSuppressEventLogOffset);
  settings.log_path = GetText(block, kLogPathOffset, kLogPathUnits);
  settings.executable = GetText(block, kExecutableOffset, kExecutableUnits);
  settings.event_source = GetText(block, kEventSourceOffset, kEventSourceUnits);
  settings.dump_flag = GetInt(block, kDumpFlagOffset);
  return settings;
}

TraceSettings LoadTraceSettings(const std::wstring& executable) {
  TraceSettings settings;
  RegistryKey key(HKEY_CURRENT_USER, kTraceRegistryKey, KEY_ALL_ACCESS);
  if (key.get() != nullptr) {
    const std::wstring log_value = executable + kTraceLogValueSuffix;
    std::wstring log_path = ReadString(key.get(), log_value);
    if (!log_path.empty()) {
      DWORD level = 0;
      settings.level = ReadDword(key.get(), log_value + kTraceLevelValueSuffix, level) ? static_cast<int>(level)
                                                                                        : kTraceLevelDefault;
      settings.output = kTraceToLogFile;
      settings.suppress_event_log = 1;
      if (log_path.size() >= kLogPathUnits) log_path.resize(kLogPathUnits - 1);
      settings.log_path = log_path;
      EmptyOversizedLog(settings.log_path);
    }
  }
  settings.event_source = kTraceEventSourceName;
  settings.executable = executable;
  if (key.get() != nullptr) {
    DWORD dump = 0;
    if (ReadDword(key.get(), kTraceDumpFlagValue, dump)) settings.dump_flag = static_cast<int>(dump);
  }
  return settings;
}

CTracer::CTracer(DWORD process_id) {
  wchar_t name[64];
  std::swprintf(name, 64, kTraceSharedMemoryFormat, static_cast<unsigned>(process_id));
  bool existed = true;
  mapping_ = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, name);
  if (mapping_ == nullptr) {
    mapping_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                  static_cast<DWORD>(kTraceBlockSize), name);
    if (mapping_ == nullptr) return;
    existed = GetLastError() == ERROR_ALREADY_EXISTS;
  }
  view_ = static_cast<uint8_t*>(MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, kTraceBlockSize));
  if (view_ == nullptr) return;
  if (!existed) {
    const TraceBlock block = SerializeTraceSettings(LoadTraceSettings(ExecutableBaseName()));
    std::memcpy(view_, block.data(), block.size());
  }
}

CTracer::~CTracer() {
  if (view_ != nullptr) UnmapViewOfFile(view_);
  if (mapping_ != nullptr) CloseHandle(mapping_);
}

TraceSettings CTracer::Settings() const {
  if (view_ == nullptr) return {};
  return DeserializeTraceSettings(view_);
}

bool CTracer::IsTraceEnabled(int level) const {
  if (view_ == nullptr) return false;
  const int configured = GetInt(view_, kLevelOffset);
  if (configured == kTraceLevelInformation) return level == kTraceLevelInformation || level == 1;
  return configured >= level;
}

void CTracer::TraceWrite(const std::wstring& line, int level) const {
  if (view_ == nullptr) return;
  const bool enabled = IsTraceEnabled(level);
  switch (GetInt(view_, kOutputOffset)) {
    case kTraceToDebugger:
      if (enabled) {
        OutputDebugStringW(L"\n");
        OutputDebugStringW(line.c_str());
      }
      break;
    case kTraceToLogFile:
      if (enabled) {
        const std::wstring path = GetText(view_, kLogPathOffset, kLogPathUnits);
        if (!path.empty()) AppendToLog(path, line);
      }
      break;
    case kTraceToConsole:
      if (enabled) std::printf("%ls\n", line.c_str());
      break;
    default:
      break;
  }
  if (GetInt(view_, kSuppressEventLogOffset) == 0 && enabled && level != kTraceLevelScope) {
    ReportToEventLog(line, level);
  }
}

void CTracer::TraceMessage(int level, const std::wstring& text) const {
  if (!IsTraceEnabled(level)) return;
  TraceWrite(TraceTimestamp() + L"\t" + text, level);
}

std::wstring TraceTimestamp() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  wchar_t text[64];
  std::swprintf(text, 64, L"[%04d-%02d-%02dT%02d:%02d:%02d:%03d]: ", now.wYear, now.wMonth, now.wDay, now.wHour,
                now.wMinute, now.wSecond, now.wMilliseconds);
  return text;
}

std::string TraceUtf8(const std::wstring& text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (wchar_t c : text) {
    const uint32_t unit = static_cast<uint16_t>(c);
    if (unit < 0x80) {
      bytes += static_cast<char>(unit);
    } else if (unit < 0x800) {
      bytes += static_cast<char>(0xC0 | (unit >> 6));
      bytes += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
      bytes += static_cast<char>(0xE0 | (unit >> 12));
      bytes += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
      bytes += static_cast<char>(0x80 | (unit & 0x3F));
    }
  }
  return bytes;
}

CTracer* PluginTracer() { return g_plugin_tracer; }
void SetPluginTracer(CTracer* tracer) { g_plugin_tracer = tracer; }

TraceScope::TraceScope(const wchar_t* format, ...) {
  CTracer* tracer = PluginTracer();
  if (tracer == nullptr || !tracer->IsTraceEnabled(kTraceLevelScope)) return;
  wchar_t name[kScopeNameUnits] = {};
  va_list args;
  va_start(args, format);
  std::vswprintf(name, kScopeNameUnits, format, args);
  va_end(args);
  name[kScopeNameUnits - 1] = L'\0';
  name_ = name;
  start_ = tarnpal_GetHiResTickCount(nullptr, nullptr);
  active_ = true;
  tracer->TraceWrite(TraceTimestamp() + L"< " + name_ + L" >", kTraceLevelScope);
}

TraceScope::~TraceScope() {
  CTracer* tracer = PluginTracer();
  if (!active_ || tracer == nullptr || !tracer->IsTraceEnabled(kTraceLevelScope)) return;
  double elapsed = 0;
  tarnpal_GetHiResTickCount(&start_, &elapsed);
  wchar_t duration[64];
  std::swprintf(duration, 64, L" duration=%0.1lf ms", elapsed);
  tracer->TraceWrite(TraceTimestamp() + L"</" + name_ + L" " + duration + L">", kTraceLevelScope);
}
