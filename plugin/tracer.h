// The diagnostic tracer: timed scopes and messages, written when tracing is switched on in
// the registry. Its settings live in a shared-memory block per process, so that every module
// of the process that traces shares one configuration.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>

inline constexpr wchar_t kTraceSharedMemoryFormat[] = L"TarnTracerSharedMemory%u";
inline constexpr wchar_t kTraceRegistryKey[] = L"Software\\TarnDocuments\\";
inline constexpr wchar_t kTraceLogValueSuffix[] = L"_Log";
inline constexpr wchar_t kTraceLevelValueSuffix[] = L"_Level";
inline constexpr wchar_t kTraceDumpFlagValue[] = L"DumpFlag";
inline constexpr wchar_t kTraceEventSourceName[] = L"TarnDocuments";
inline constexpr wchar_t kTraceEventLogSource[] = L"TarnEventTracer";
inline constexpr uint64_t kTraceLogSizeLimit = 3u * 1024u * 1024u;

inline constexpr int kTraceLevelError = 2;
inline constexpr int kTraceLevelWarning = 3;
inline constexpr int kTraceLevelScope = 4;
inline constexpr int kTraceLevelInformation = 6;
inline constexpr int kTraceLevelDefault = kTraceLevelScope;

enum TraceOutput : int {
  kTraceToDebugger = 1,
  kTraceToLogFile = 2,
  kTraceToConsole = 3,
};

// The settings as the block holds them.
struct TraceSettings {
  int level = 0;  // 0: off
  int output = 0;
  int suppress_event_log = 1;
  std::wstring log_path;
  std::wstring executable;
  std::wstring event_source;
  int dump_flag = 0;
};

inline constexpr size_t kTraceBlockSize = 3672;
using TraceBlock = std::array<uint8_t, kTraceBlockSize>;

// The block's little-endian layout.
TraceBlock SerializeTraceSettings(const TraceSettings& settings);
TraceSettings DeserializeTraceSettings(const uint8_t* block);

// Reads the settings of the executable `executable` from the current user's registry, and
// empties an oversized log file on the way.
TraceSettings LoadTraceSettings(const std::wstring& executable);

// One module's view of the process's settings block.
class CTracer {
 public:
  // Opens the block of `process_id`, creating and filling it when this module is the first.
  explicit CTracer(DWORD process_id);
  ~CTracer();
  CTracer(const CTracer&) = delete;
  CTracer& operator=(const CTracer&) = delete;

  bool IsTraceEnabled(int level) const;
  void TraceWrite(const std::wstring& line, int level) const;
  void TraceMessage(int level, const std::wstring& text) const;
  bool HasSettings() const { return view_ != nullptr; }
  TraceSettings Settings() const;

 private:
  HANDLE mapping_ = nullptr;
  uint8_t* view_ = nullptr;
};

// "[yyyy-mm-ddThh:mm:ss:mmm]: " of the local time.
std::wstring TraceTimestamp();
// UTF-16 to UTF-8, one code unit at a time (a surrogate pair gives two three-byte sequences).
std::string TraceUtf8(const std::wstring& text);

// The plug-in's tracer, made when the plug-in is loaded; null before and after.
CTracer* PluginTracer();
void SetPluginTracer(CTracer* tracer);

// A timed scope of the plug-in's tracer at level 4: one line when it begins, one with its
// duration when it ends.
class TraceScope {
 public:
  explicit TraceScope(const wchar_t* format, ...);
  ~TraceScope();
  TraceScope(const TraceScope&) = delete;
  TraceScope& operator=(const TraceScope&) = delete;

 private:
  std::wstring name_;
  uint64_t start_ = 0;
  bool active_ = false;
};
