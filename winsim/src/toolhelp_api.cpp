// CreateToolhelp32Snapshot, Process32FirstW and Process32NextW: a snapshot is a kernel object
// holding the process list as it was when it was taken.
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <winsim/api_call.h>
#include <winsim/process.h>

using winsim::ApiCall;

namespace {

constexpr LONG kNormalPriority = 8;

struct SnapshotEntry {
  DWORD process_id = 0;
  DWORD parent_id = 0;
  DWORD threads = 0;
  std::wstring exe_file;
};

class Snapshot : public winsim::KernelObject {
 public:
  // Windows keeps a snapshot in a section.
  const char* type_name() const override { return "Section"; }
  std::vector<SnapshotEntry> processes;
  size_t next = 0;
};

std::wstring file_name_of(const std::wstring& path) {
  const size_t sep = path.find_last_of(L"\\/");
  return sep == std::wstring::npos ? path : path.substr(sep + 1);
}

// What every snapshot starts with: the idle process and the kernel's own.
std::vector<SnapshotEntry> system_entries() {
  return {{0, 0, 2, L"[System Process]"}, {4, 0, 2, L"System"}};
}

BOOL copy_next(ApiCall& call, Snapshot& snapshot, LPPROCESSENTRY32W entry) {
  if (snapshot.next >= snapshot.processes.size()) return call.fail(FALSE, ERROR_NO_MORE_FILES);
  const SnapshotEntry& from = snapshot.processes[snapshot.next++];
  const DWORD size = entry->dwSize;
  std::memset(entry, 0, sizeof *entry);
  entry->dwSize = size;
  entry->th32ProcessID = from.process_id;
  entry->th32ParentProcessID = from.parent_id;
  entry->cntThreads = from.threads;
  entry->pcPriClassBase = kNormalPriority;
  const size_t length = std::min<size_t>(from.exe_file.size(), MAX_PATH - 1);
  std::memcpy(entry->szExeFile, from.exe_file.c_str(), length * sizeof(wchar_t));
  return TRUE;
}

BOOL walk(const char* function, HANDLE handle, LPPROCESSENTRY32W entry, bool from_start) {
  ApiCall call(function);
  if (call.blocked()) return call.fail(FALSE);
  auto snapshot = call.process().handles.get<Snapshot>(handle);
  if (!snapshot) return call.fail(FALSE, ERROR_INVALID_HANDLE);
  if (entry == nullptr) return call.fail(FALSE, ERROR_INVALID_PARAMETER);
  if (entry->dwSize < sizeof(PROCESSENTRY32W)) return call.fail(FALSE, ERROR_BAD_LENGTH);
  if (from_start) snapshot->next = 0;
  return copy_next(call, *snapshot, entry);
}

}  // namespace

HANDLE WINAPI CreateToolhelp32Snapshot(DWORD flags, DWORD process_id) {
  ApiCall call("CreateToolhelp32Snapshot");
  if (call.blocked()) return call.fail(INVALID_HANDLE_VALUE);
  winsim::Machine& machine = call.machine();
  // Module lists are taken of one process, which must exist.
  if ((flags & (TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32)) && process_id != 0) {
    winsim::Process* target = machine.find_process(process_id);
    if (target == nullptr || !target->alive) return call.fail(INVALID_HANDLE_VALUE, ERROR_INVALID_PARAMETER);
  }
  auto snapshot = std::make_shared<Snapshot>();
  if (flags & TH32CS_SNAPPROCESS) {
    snapshot->processes = system_entries();
    for (winsim::Process* p : machine.processes())
      if (p->alive) snapshot->processes.push_back({p->id, p->parent_id, p->thread_count, file_name_of(p->image_path)});
  }
  return call.process().handles.insert(snapshot, 0);
}

BOOL WINAPI Process32FirstW(HANDLE snapshot, LPPROCESSENTRY32W entry) {
  return walk("Process32FirstW", snapshot, entry, true);
}

BOOL WINAPI Process32NextW(HANDLE snapshot, LPPROCESSENTRY32W entry) {
  return walk("Process32NextW", snapshot, entry, false);
}
