// The tracer on a simulated machine: settings from the current user's registry, the shared
// block that every module of a process uses, and the outputs.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <regex>
#include <string>

#include <winsim/eventlog.h>
#include <winsim/filesystem.h>
#include <winsim/machine.h>
#include <winsim/registry.h>

#include "plugin_module.h"
#include "tracer.h"

namespace {

constexpr wchar_t kUserSid[] = L"S-1-5-21-1004336348-1177238915-682003330-1001";
constexpr wchar_t kTraceKey[] = L"HKU\\S-1-5-21-1004336348-1177238915-682003330-1001\\Software\\TarnDocuments";
constexpr wchar_t kLogPath[] = L"C:\\Users\\Public\\trace.log";
const std::string kTimestamp = R"(\[2026-12-12T\d\d:\d\d:\d\d:\d{3}\]: )";

class TracerTest : public testing::Test {
 protected:
  TracerTest() {
    registry().load_user_hive(kUserSid);
    files().create_directory(L"C:\\Users\\Public");
  }

  winsim::Registry& registry() { return machine_.component<winsim::Registry>(); }
  winsim::FileSystem& files() { return winsim::file_system(machine_); }

  void Run(const std::function<void()>& body) {
    winsim::ProcessSpec process_desc;
    process_desc.image_path = L"C:\\Program Files\\Tarn\\zelt-convert.exe";
    process_desc.user_sid = kUserSid;
    machine_.run(process_desc, [&] {
      body();
      return DWORD{0};
    });
  }

  // One export run's scope, taking 1.5 s of virtual time.
  static void TraceOneRun() {
    TraceScope scope(L"%ls", L"CJsonExport::Run()");
    Sleep(1500);
  }

  std::string Log() { return files().read_file(kLogPath).value_or("<no log>"); }

  winsim::Machine machine_;
};

TEST_F(TracerTest, WithoutTheLogValueNothingIsTraced) {
  TraceSettings settings;
  Run([&] {
    OnPluginLoad();
    TraceOneRun();
    settings = PluginTracer()->Settings();
    OnPluginUnload();
  });
  EXPECT_EQ(settings.level, 0);
  EXPECT_EQ(settings.output, 0);
  EXPECT_EQ(settings.suppress_event_log, 1);
  EXPECT_EQ(settings.executable, L"zelt-convert");
  EXPECT_EQ(settings.event_source, L"TarnDocuments");
  EXPECT_FALSE(files().exists(kLogPath));
  EXPECT_TRUE(machine_.debug_output().empty());
}

TEST_F(TracerTest, TheLogValueAloneTracesScopesAtTheDefaultLevel) {
  registry().set_string(kTraceKey, L"zelt-convert_Log", kLogPath);
  registry().set_dword(kTraceKey, L"DumpFlag", 5);
  TraceSettings settings;
  Run([&] {
    OnPluginLoad();
    TraceOneRun();
    settings = PluginTracer()->Settings();
    OnPluginUnload();
  });
  EXPECT_EQ(settings.level, 4);
  EXPECT_EQ(settings.output, 2);
  EXPECT_EQ(settings.log_path, kLogPath);
  EXPECT_EQ(settings.dump_flag, 5);
  const std::string log = Log();
  EXPECT_TRUE(std::regex_match(log, std::regex("\n" + kTimestamp + "< CJsonExport::Run\\(\\) >\n" + kTimestamp +
                                               "</CJsonExport::Run\\(\\)  duration=1500\\.0 ms>")))
      << log;
  // Scope lines never go to the event log.
  EXPECT_TRUE(machine_.component<winsim::EventLog>().events().empty());
}

TEST_F(TracerTest, LevelSixKeepsOnlyItsOwnMessages) {
  registry().set_string(kTraceKey, L"zelt-convert_Log", kLogPath);
  registry().set_dword(kTraceKey, L"zelt-convert_Log_Level", 6);
  Run([&] {
    OnPluginLoad();
    TraceOneRun();
    PluginTracer()->TraceMessage(4, L"scope-level message");
    PluginTracer()->TraceMessage(6, L"information \u00e9\u20ac");
    PluginTracer()->TraceMessage(1, L"level one");
    OnPluginUnload();
  });
  const std::string log = Log();
  EXPECT_TRUE(std::regex_match(log, std::regex("\n" + kTimestamp + "\tinformation \xC3\xA9\xE2\x82\xAC\n" +
                                               kTimestamp + "\tlevel one")))
      << log;
}

struct LogSizeCase {
  size_t size;
  bool emptied;
};

class TracerLogSizeTest : public TracerTest, public testing::WithParamInterface<LogSizeCase> {};

TEST_P(TracerLogSizeTest, OnlyALogAboveThreeMebibytesIsEmptied) {
  const std::string old_log(GetParam().size, 'x');
  files().create_file(kLogPath, old_log);
  registry().set_string(kTraceKey, L"zelt-convert_Log", kLogPath);
  Run([&] {
    OnPluginLoad();
    OnPluginUnload();
  });
  EXPECT_EQ(Log().size(), GetParam().emptied ? 0u : old_log.size());
}

INSTANTIATE_TEST_SUITE_P(Boundary, TracerLogSizeTest,
                         testing::Values(LogSizeCase{3 * 1024 * 1024, false}, LogSizeCase{3 * 1024 * 1024 + 1, true}));

TEST_F(TracerTest, ASecondModuleUsesTheBlockWithoutReadingTheRegistry) {
  registry().set_string(kTraceKey, L"zelt-convert_Log", kLogPath);
  TraceSettings second_settings;
  size_t registry_opens = 0;
  Run([&] {
    OnPluginLoad();
    registry().delete_key(kTraceKey);
    const size_t before = machine_.trace().count("RegOpenKeyExW");
    {
      CTracer second_module(GetCurrentProcessId());
      second_settings = second_module.Settings();
      second_module.TraceMessage(4, L"from the second module");
    }
    registry_opens = machine_.trace().count("RegOpenKeyExW") - before;
    OnPluginUnload();
  });
  EXPECT_EQ(registry_opens, 0u);
  EXPECT_EQ(second_settings.level, 4);
  EXPECT_EQ(second_settings.log_path, kLogPath);
  EXPECT_TRUE(std::regex_match(Log(), std::regex("\n" + kTimestamp + "\tfrom the second module"))) << Log();

  // Another process has its own block, loaded from the registry as it is now.
  TraceSettings other_process;
  Run([&] {
    CTracer module(GetCurrentProcessId());
    other_process = module.Settings();
  });
  EXPECT_EQ(other_process.level, 0);
}

// A block made by another module of the process decides the outputs.
class TracerBlockTest : public TracerTest {
 protected:
  void RunWithBlock(const TraceSettings& settings, const std::function<void()>& body) {
    Run([&] {
      wchar_t name[64];
      std::swprintf(name, 64, L"TarnTracerSharedMemory%u", static_cast<unsigned>(GetCurrentProcessId()));
      HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 3672, name);
      ASSERT_NE(mapping, nullptr);
      void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 3672);
      ASSERT_NE(view, nullptr);
      const TraceBlock block = SerializeTraceSettings(settings);
      std::memcpy(view, block.data(), block.size());
      OnPluginLoad();
      body();
      OnPluginUnload();
      UnmapViewOfFile(view);
      CloseHandle(mapping);
    });
  }
};

TEST_F(TracerBlockTest, DebuggerOutputGetsALineFeedThenTheLine) {
  TraceSettings settings;
  settings.level = 4;
  settings.output = kTraceToDebugger;
  RunWithBlock(settings, [] { TraceOneRun(); });
  const auto& output = machine_.debug_output();
  ASSERT_EQ(output.size(), 4u);
  EXPECT_EQ(output[0], L"\n");
  EXPECT_NE(output[1].find(L"< CJsonExport::Run() >"), std::wstring::npos);
  EXPECT_EQ(output[2], L"\n");
  EXPECT_NE(output[3].find(L"</CJsonExport::Run()  duration=1500.0 ms>"), std::wstring::npos);
}

TEST_F(TracerBlockTest, TheEventLogGetsEnabledMessagesExceptScopes) {
  TraceSettings settings;
  settings.level = 3;
  settings.output = 0;
  settings.suppress_event_log = 0;
  RunWithBlock(settings, [] {
    PluginTracer()->TraceMessage(2, L"failed");
    PluginTracer()->TraceMessage(3, L"careful");
    PluginTracer()->TraceMessage(4, L"too detailed");
    PluginTracer()->TraceWrite(L"line at level 4", 4);
  });
  const auto events = machine_.component<winsim::EventLog>().events_from(L"TarnEventTracer");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].type, EVENTLOG_ERROR_TYPE);
  ASSERT_EQ(events[0].strings.size(), 1u);
  EXPECT_NE(events[0].strings[0].find(L"\tfailed"), std::wstring::npos);
  EXPECT_EQ(events[1].type, EVENTLOG_WARNING_TYPE);
}

TEST(TraceBlockLayout, FieldsSitAtTheirOffsetsAsLittleEndianUtf16) {
  TraceSettings settings;
  settings.level = 0x01020304;
  settings.output = 2;
  settings.suppress_event_log = 0;
  settings.log_path = L"C:\\\u00e9.log";
  settings.executable = L"host";
  settings.event_source = L"TarnDocuments";
  settings.dump_flag = 7;
  const TraceBlock block = SerializeTraceSettings(settings);
  EXPECT_EQ(block[0], 0x04);
  EXPECT_EQ(block[3], 0x01);
  EXPECT_EQ(block[4], 2);
  EXPECT_EQ(block[12], 'C');
  EXPECT_EQ(block[13], 0);
  EXPECT_EQ(block[18], 0xE9);  // é, the fourth unit
  EXPECT_EQ(block[534], 'h');
  EXPECT_EQ(block[1054], 'T');
  EXPECT_EQ(block[3140], 7);
  const TraceSettings back = DeserializeTraceSettings(block.data());
  EXPECT_EQ(back.log_path, settings.log_path);
  EXPECT_EQ(back.event_source, settings.event_source);
  EXPECT_EQ(back.level, settings.level);
}

TEST(TraceText, Utf8ConvertsEachUnitOnItsOwn) {
  EXPECT_EQ(TraceUtf8(L"a\u00e9\u20ac"), "a\xC3\xA9\xE2\x82\xAC");
  // A surrogate pair becomes two three-byte sequences.
  const std::wstring pair{static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)};
  EXPECT_EQ(TraceUtf8(pair), "\xED\xA0\xBD\xED\xB8\x80");
}

}  // namespace
