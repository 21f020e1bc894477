#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <windows.h>
#include <tlhelp32.h>

#include <winsim/filesystem.h>
#include <winsim/machine.h>
#include <winsim/mappings.h>
#include <winsim/modules.h>
#include <winsim/scenario.h>
#include <winsim/sync.h>

namespace {

constexpr wchar_t kTrayImage[] = L"C:\\Program Files\\ZELT\\zelttray.exe";
constexpr DWORD kBogusId = 0x7FFFFFF0;

winsim::ProcessSpec tray_desc() {
  winsim::ProcessSpec process_desc;
  process_desc.image_path = kTrayImage;
  process_desc.user_sid = L"S-1-5-21-1-2-3-1001";
  return process_desc;
}

struct Entry {
  DWORD id;
  DWORD parent;
  DWORD threads;
  std::wstring exe;
};

// Walks a snapshot to its end; the end must be ERROR_NO_MORE_FILES.
std::vector<Entry> walk(HANDLE snapshot) {
  std::vector<Entry> out;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL ok = Process32FirstW(snapshot, &entry); ok; ok = Process32NextW(snapshot, &entry))
    out.push_back({entry.th32ProcessID, entry.th32ParentProcessID, entry.cntThreads, entry.szExeFile});
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  return out;
}

const Entry* find(const std::vector<Entry>& entries, DWORD id) {
  for (const Entry& e : entries)
    if (e.id == id) return &e;
  return nullptr;
}

std::wstring image_name(HANDLE process, DWORD flags = 0) {
  wchar_t buffer[MAX_PATH];
  DWORD size = MAX_PATH;
  if (!QueryFullProcessImageNameW(process, flags, buffer, &size)) return L"<failed>";
  return std::wstring(buffer, size);
}

TEST(ProcessSnapshot, HoldsTheProcessesRunningWhenItWasTaken) {
  winsim::Machine m;
  winsim::ProcessSpec tray = tray_desc();
  tray.parent_id = 1234;
  tray.thread_count = 3;
  winsim::Process& running = m.create_process(tray);
  winsim::Process& ended = m.create_process(tray);
  ended.terminate(0, false);

  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
  winsim::Process& later = m.create_process(tray);
  running.terminate(0, false);  // gone now, but it was there when the snapshot was taken

  std::vector<Entry> entries = walk(snapshot);
  ASSERT_GE(entries.size(), 3u);
  EXPECT_EQ(entries[0].id, 0u);
  EXPECT_EQ(entries[0].exe, L"[System Process]");
  EXPECT_EQ(entries[1].id, 4u);
  const Entry* self = find(entries, GetCurrentProcessId());
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self->exe, L"winsim-test.exe");
  const Entry* tray_entry = find(entries, running.id);
  ASSERT_NE(tray_entry, nullptr);
  EXPECT_EQ(tray_entry->exe, L"zelttray.exe");  // the file name only
  EXPECT_EQ(tray_entry->parent, 1234u);
  EXPECT_EQ(tray_entry->threads, 3u);
  EXPECT_EQ(find(entries, ended.id), nullptr);
  EXPECT_EQ(find(entries, later.id), nullptr);

  // Past the end it stays at the end; the first entry starts it over.
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  SetLastError(0);
  EXPECT_FALSE(Process32NextW(snapshot, &entry));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  ASSERT_TRUE(Process32FirstW(snapshot, &entry));
  EXPECT_EQ(entry.th32ProcessID, 0u);
  EXPECT_EQ(entry.dwSize, sizeof entry);
  EXPECT_TRUE(CloseHandle(snapshot));
}

TEST(ProcessSnapshot, RefusesAnEntryWithoutItsSizeAndHandlesOfOtherKinds) {
  winsim::Machine m;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
  PROCESSENTRY32W entry{};
  for (DWORD size : {DWORD{0}, static_cast<DWORD>(sizeof entry - 1)}) {
    entry.dwSize = size;
    SetLastError(0);
    EXPECT_FALSE(Process32FirstW(snapshot, &entry)) << size;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_LENGTH)) << size;
  }
  HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
  entry.dwSize = sizeof entry;
  EXPECT_FALSE(Process32FirstW(mutex, &entry));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  // A snapshot without the process list has nothing to walk.
  HANDLE threads_only = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  ASSERT_NE(threads_only, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(Process32FirstW(threads_only, &entry));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  CloseHandle(threads_only);
  CloseHandle(mutex);
  CloseHandle(snapshot);
}

TEST(ProcessOpen, AnswersWhatWindowsAnswersForEachKindOfProcess) {
  winsim::Machine m;
  winsim::Process& tray = m.create_process(tray_desc());
  winsim::ProcessSpec protected_desc = tray_desc();
  protected_desc.denies_open = true;
  winsim::Process& guarded = m.create_process(protected_desc);
  winsim::ProcessSpec leaving_desc = tray_desc();
  leaving_desc.exits_after_ms = 50;
  winsim::Process& leaving = m.create_process(leaving_desc);

  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  std::vector<Entry> entries = walk(snapshot);
  CloseHandle(snapshot);
  ASSERT_NE(find(entries, leaving.id), nullptr);
  Sleep(50);  // it ends between the snapshot and the open

  struct Case {
    DWORD id;
    DWORD access;
    DWORD error;  // 0: opens
  } cases[] = {
      {tray.id, PROCESS_QUERY_LIMITED_INFORMATION, 0},
      {tray.id, PROCESS_TERMINATE | SYNCHRONIZE, 0},
      {guarded.id, PROCESS_QUERY_LIMITED_INFORMATION, ERROR_ACCESS_DENIED},
      {leaving.id, PROCESS_QUERY_LIMITED_INFORMATION, ERROR_INVALID_PARAMETER},
      {kBogusId, PROCESS_QUERY_LIMITED_INFORMATION, ERROR_INVALID_PARAMETER},
      {0, PROCESS_QUERY_LIMITED_INFORMATION, ERROR_INVALID_PARAMETER},
      {4, PROCESS_TERMINATE, ERROR_ACCESS_DENIED},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    HANDLE h = OpenProcess(c.access, FALSE, c.id);
    if (c.error == 0) {
      EXPECT_NE(h, nullptr) << c.id;
      CloseHandle(h);
    } else {
      EXPECT_EQ(h, nullptr) << c.id;
      EXPECT_EQ(GetLastError(), c.error) << c.id;
    }
  }

  // Another user's process is closed to a plain user, open to an elevated one.
  winsim::ProcessSpec user_desc;
  user_desc.user_sid = L"S-1-5-21-9-9-9-1002";
  m.run(user_desc, [&]() -> DWORD {
    EXPECT_EQ(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, tray.id), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    return 0;
  });
}

TEST(ProcessQuery, ImageNameInBothFormsAndTheSizeProtocol) {
  winsim::Machine m;
  winsim::Process& tray = m.create_process(tray_desc());
  HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, tray.id);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(image_name(h), kTrayImage);
  EXPECT_EQ(image_name(h, PROCESS_NAME_NATIVE), L"\\Device\\HarddiskVolume3\\Program Files\\ZELT\\zelttray.exe");
  EXPECT_EQ(GetProcessId(h), tray.id);
  // Calls on a process name its image, so that faults can aim at one program.
  EXPECT_EQ(m.trace().calls().back().subject, kTrayImage);
  EXPECT_EQ(OpenProcess(SYNCHRONIZE, FALSE, kBogusId), nullptr);
  EXPECT_EQ(m.trace().calls().back().subject, std::to_wstring(kBogusId));

  const DWORD length = static_cast<DWORD>(std::wstring(kTrayImage).size());
  wchar_t buffer[MAX_PATH];
  DWORD size = length;  // no room for the terminator
  SetLastError(0);
  EXPECT_FALSE(QueryFullProcessImageNameW(h, 0, buffer, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(size, length);
  size = length + 1;
  EXPECT_TRUE(QueryFullProcessImageNameW(h, 0, buffer, &size));
  EXPECT_EQ(size, length);
  size = MAX_PATH;
  EXPECT_FALSE(QueryFullProcessImageNameW(h, 2, buffer, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  CloseHandle(h);

  // Querying needs a query right; the full one includes the limited one.
  HANDLE sync_only = OpenProcess(SYNCHRONIZE, FALSE, tray.id);
  size = MAX_PATH;
  EXPECT_FALSE(QueryFullProcessImageNameW(sync_only, 0, buffer, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  DWORD code = 0;
  EXPECT_FALSE(GetExitCodeProcess(sync_only, &code));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(sync_only);
  HANDLE full = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, tray.id);
  EXPECT_EQ(image_name(full), kTrayImage);
  CloseHandle(full);
}

TEST(ProcessLifetime, AnEndedProcessLivesOnWhileAHandleToItIsOpen) {
  winsim::Machine m;
  winsim::Process& tray = m.create_process(tray_desc());
  HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, tray.id);
  ASSERT_NE(h, nullptr);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(h, &code));
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));

  ASSERT_TRUE(TerminateProcess(h, 7));
  EXPECT_TRUE(GetExitCodeProcess(h, &code));
  EXPECT_EQ(code, 7u);
  // Ended: terminating again is refused, the image is no longer there to be named.
  EXPECT_FALSE(TerminateProcess(h, 8));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  wchar_t buffer[MAX_PATH];
  DWORD size = MAX_PATH;
  EXPECT_FALSE(QueryFullProcessImageNameW(h, 0, buffer, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GEN_FAILURE));

  HANDLE again = OpenProcess(SYNCHRONIZE, FALSE, tray.id);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(WaitForSingleObject(again, 0), WAIT_OBJECT_0);
  CloseHandle(again);
  CloseHandle(h);
  // The last handle is gone and with it the id.
  EXPECT_EQ(OpenProcess(SYNCHRONIZE, FALSE, tray.id), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(ProcessTermination, TheKnobsDecideWhenAWaitEnds) {
  struct Case {
    const char* name;
    uint64_t ignores_for;
    bool never_ends;
    DWORD wait_result;
    uint64_t waited_ms;
  } cases[] = {
      {"ends at once", 0, false, WAIT_OBJECT_0, 0},
      {"ignores termination for 3 s", 3000, false, WAIT_OBJECT_0, 3000},
      {"ignores termination past the wait", 8000, false, WAIT_TIMEOUT, 5000},
      {"never ends", 0, true, WAIT_TIMEOUT, 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    winsim::Machine m;
    winsim::ProcessSpec process_desc = tray_desc();
    process_desc.ignores_termination_for_ms = c.ignores_for;
    process_desc.never_ends = c.never_ends;
    winsim::Process& tray = m.create_process(process_desc);
    HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, tray.id);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(TerminateProcess(h, 0));
    if (c.ignores_for > 0 || c.never_ends) {
      // Still on its way out: a second request is refused as for an ended process.
      EXPECT_FALSE(TerminateProcess(h, 0));
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
      DWORD code = 0;
      EXPECT_TRUE(GetExitCodeProcess(h, &code));
      EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    }
    const uint64_t before = m.clock().now_ms();
    EXPECT_EQ(WaitForSingleObject(h, 5000), c.wait_result);
    EXPECT_EQ(m.clock().now_ms() - before, c.waited_ms);
    CloseHandle(h);
  }
}

TEST(ProcessTermination, NeedsTheRightsForEachStep) {
  winsim::Machine m;
  winsim::Process& tray = m.create_process(tray_desc());
  HANDLE query = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, tray.id);
  EXPECT_FALSE(TerminateProcess(query, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(WaitForSingleObject(query, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(tray.alive);
  CloseHandle(query);

  EXPECT_FALSE(TerminateProcess(query, 0));  // closed
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(WaitForSingleObject(query, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  // A process waiting for itself waits out its time-out.
  const uint64_t before = m.clock().now_ms();
  EXPECT_EQ(WaitForSingleObject(GetCurrentProcess(), 250), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(m.clock().now_ms() - before, 250u);
}

TEST(ProcessLifetime, ExitingBySelfUsesItsOwnCodeUnlessTerminationCameFirst) {
  winsim::Machine m;
  winsim::ProcessSpec process_desc = tray_desc();
  process_desc.exits_after_ms = 100;
  process_desc.exit_code = 3;
  winsim::Process& by_itself = m.create_process(process_desc);
  process_desc.ignores_termination_for_ms = 500;
  winsim::Process& terminated = m.create_process(process_desc);
  HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, terminated.id);
  ASSERT_TRUE(TerminateProcess(h, 9));
  CloseHandle(h);

  Sleep(100);
  EXPECT_FALSE(by_itself.alive);
  EXPECT_EQ(by_itself.exit_code, 3u);
  EXPECT_TRUE(terminated.alive);
  Sleep(400);
  EXPECT_FALSE(terminated.alive);
  EXPECT_EQ(terminated.exit_code, 9u);
}

// A machine whose disk shows the fixture modules, to see what an ending process lets go.
class ProcessEnd : public testing::Test {
 protected:
  ProcessEnd() { winsim::file_system(machine).mount_host_directory(L"C:\\Host\\Engine", WINSIM_FIXTURE_MODULES); }
  winsim::Machine machine;
};

TEST_F(ProcessEnd, ReleasesHandlesMutexesModulesAndViews) {
  winsim::Process& tray = machine.create_process(tray_desc());
  {
    winsim::Machine::AsProcess as(machine, tray);
    HANDLE mutex = CreateMutexW(nullptr, TRUE, L"Global\\winsim.process.end");
    ASSERT_NE(mutex, nullptr);
    ASSERT_NE(LoadLibraryW(L"C:\\Host\\Engine\\WinsimFixture.dll"), nullptr);
    HANDLE section = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, nullptr);
    ASSERT_NE(MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, 4096), nullptr);
  }
  HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, tray.id);
  ASSERT_TRUE(TerminateProcess(h, 1));
  CloseHandle(h);

  EXPECT_EQ(tray.handles.size(), 0u);
  EXPECT_EQ(tray.state<winsim::LoadedModules>().count(), 0u);
  EXPECT_EQ(tray.state<winsim::MappedViews>().count(), 0u);
  // Its handle was the only one to the mutex, so the name is free again.
  EXPECT_EQ(machine.component<winsim::NamedObjects>().mutex(L"Global\\winsim.process.end"), nullptr);
}

TEST_F(ProcessEnd, AProcessWhoseCodeStillRunsKeepsItsViewsUntilItReturns) {
  winsim::ProcessSpec process_desc;
  DWORD id = 0;
  machine.run(process_desc, [&]() -> DWORD {
    id = GetCurrentProcessId();
    HANDLE section = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, nullptr);
    auto* view = static_cast<unsigned char*>(MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, 4096));
    EXPECT_NE(view, nullptr);
    if (view == nullptr) return 1;
    EXPECT_TRUE(TerminateProcess(GetCurrentProcess(), 5));
    view[0] = 1;  // still mapped: the code that holds it has not returned
    EXPECT_EQ(machine.find_process(id)->state<winsim::MappedViews>().count(), 1u);
    return 0;
  });
  winsim::Process* p = machine.find_process(id);
  EXPECT_EQ(p->exit_code, 5u);
  EXPECT_EQ(p->state<winsim::MappedViews>().count(), 0u);
}

TEST(ProcessEndMutex, AnOwnedMutexIsAbandonedWhenTheOwnerIsTerminated) {
  winsim::Machine m;
  winsim::ProcessSpec process_desc = tray_desc();
  process_desc.user_sid = L"S-1-5-18";  // may open the mutex local system made
  winsim::Process& tray = m.create_process(process_desc);
  HANDLE mine = CreateMutexW(nullptr, FALSE, L"Global\\winsim.process.abandon");
  {
    winsim::Machine::AsProcess as(m, tray);
    HANDLE theirs = OpenMutexW(SYNCHRONIZE, FALSE, L"Global\\winsim.process.abandon");
    ASSERT_NE(theirs, nullptr);
    ASSERT_EQ(WaitForSingleObject(theirs, 0), WAIT_OBJECT_0);
  }
  EXPECT_EQ(WaitForSingleObject(mine, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, tray.id);
  ASSERT_TRUE(TerminateProcess(h, 1));
  CloseHandle(h);
  EXPECT_EQ(WaitForSingleObject(mine, 0), static_cast<DWORD>(WAIT_ABANDONED));
  ReleaseMutex(mine);
  CloseHandle(mine);
}

TEST(ProcessDescription, StatesRunningProcessesWithTheirKnobs) {
  winsim::Machine m;
  winsim::apply_machine_description(m, nlohmann::json::parse(R"({
    "processes": [
      { "image": "C:\\Program Files\\ZELT\\zelttray.exe", "session": 2, "user_sid": "S-1-5-21-1-2-3-1001",
        "parent": 640, "threads": 4, "exits_after_ms": 1000, "exit_code": 2,
        "ignores_termination_for_ms": 300, "never_ends": false, "denies_open": false },
      { "image": "C:\\Windows\\explorer.exe", "never_ends": true, "denies_open": true }
    ]
  })"));
  std::vector<winsim::Process*> found;
  for (winsim::Process* p : m.processes())
    if (p != &m.ambient_process()) found.push_back(p);
  ASSERT_EQ(found.size(), 2u);
  const winsim::Process& tray = *found[0];
  EXPECT_EQ(tray.image_path, kTrayImage);
  EXPECT_EQ(tray.session_id, 2u);
  EXPECT_EQ(tray.user_sid, L"S-1-5-21-1-2-3-1001");
  EXPECT_EQ(tray.parent_id, 640u);
  EXPECT_EQ(tray.thread_count, 4u);
  EXPECT_EQ(tray.ignores_termination_for_ms, 300u);
  EXPECT_TRUE(found[1]->never_ends);
  EXPECT_TRUE(found[1]->denies_open);
  Sleep(1000);
  EXPECT_FALSE(tray.alive);
  EXPECT_EQ(tray.exit_code, 2u);
  EXPECT_TRUE(found[1]->alive);

  EXPECT_THROW(winsim::apply_machine_description(m, nlohmann::json::parse(R"({"processes": [{"never_ends": 1}]})")),
               std::invalid_argument);
}

}  // namespace
