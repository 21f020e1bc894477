#include <winsim/machine.h>

#include <cstdio>
#include <cstdlib>

namespace winsim {

namespace {
Machine* g_current = nullptr;
}

Machine::Machine() {
  if (g_current) {
    std::fprintf(stderr, "winsim: only one Machine may exist at a time\n");
    std::abort();
  }
  g_current = this;
  SYSTEMTIME boot{};
  boot.wYear = 2026;
  boot.wMonth = 12;
  boot.wDay = 12;
  boot.wHour = 10;
  clock_.set_boot_local_time(boot);
  clock_.advance(0);
  environment_ = {
      {L"SystemDrive", L"C:"},
      {L"SystemRoot", L"C:\\Windows"},
      {L"windir", L"C:\\Windows"},
      {L"ProgramData", L"C:\\ProgramData"},
      {L"ProgramFiles", L"C:\\Program Files"},
      {L"ProgramFiles(x86)", L"C:\\Program Files (x86)"},
      {L"USERPROFILE", L"C:\\Windows\\system32\\config\\systemprofile"},
      {L"TEMP", L"C:\\Windows\\TEMP"},
      {L"TMP", L"C:\\Windows\\TEMP"},
      {L"ComSpec", L"C:\\Windows\\system32\\cmd.exe"},
      {L"PATH", L"C:\\Windows\\system32;C:\\Windows"},
  };
  ProcessSpec ambient;
  ambient.image_path = L"C:\\Windows\\System32\\winsim-test.exe";
  ambient_ = &create_process(ambient);
  current_ = ambient_;
}

Machine::~Machine() {
  // Processes first: closing their handles releases what open objects hold in the
  // components; then the components, newest first.
  for (auto& p : processes_) p->handles.close_all();
  processes_.clear();
  components_.clear();
  while (!component_order_.empty()) component_order_.pop_back();
  g_current = nullptr;
}

Machine& Machine::current() {
  if (!g_current) {
    std::fprintf(stderr, "winsim: a Windows function was called with no Machine\n");
    std::abort();
  }
  return *g_current;
}

bool Machine::exists() { return g_current != nullptr; }

Process& Machine::create_process(const ProcessSpec& process_desc) {
  auto p = std::make_unique<Process>();
  p->id = next_process_id_;
  next_process_id_ += 4;
  p->parent_id = process_desc.parent_id;
  p->image_path = process_desc.image_path;
  p->command_line = process_desc.command_line.empty() ? L"\"" + process_desc.image_path + L"\"" : process_desc.command_line;
  p->command_line_buffer = p->command_line;
  p->session_id = process_desc.session_id;
  p->current_directory = process_desc.current_directory;
  p->user_sid = process_desc.user_sid;
  p->thread_count = process_desc.thread_count;
  p->ignores_termination_for_ms = process_desc.ignores_termination_for_ms;
  p->never_ends = process_desc.never_ends;
  p->denies_open = process_desc.denies_open;
  p->environment = environment_;
  for (const auto& [k, v] : process_desc.environment) p->environment[k] = v;
  if (process_desc.exits_after_ms) {
    const DWORD pid = p->id;
    const DWORD code = process_desc.exit_code;
    clock_.schedule_in(*process_desc.exits_after_ms, [this, pid, code] {
      // Once terminated, the termination decides when it ends.
      Process* self = find_process(pid);
      if (self && !self->terminating) self->terminate(code, false);
    });
  }
  processes_.push_back(std::move(p));
  return *processes_.back();
}

Process* Machine::find_process(DWORD id) {
  for (auto& p : processes_)
    if (p->id == id) return p.get();
  return nullptr;
}

std::vector<Process*> Machine::processes() {
  std::vector<Process*> out;
  for (auto& p : processes_) out.push_back(p.get());
  return out;
}

RunResult Machine::run(const ProcessSpec& process_desc, const std::function<DWORD()>& body) {
  Process& process = create_process(process_desc);
  DWORD code;
  {
    AsProcess as(*this, process);
    code = body();
  }
  RunResult result;
  result.process_id = process.id;
  result.crashed = process.crashed;
  if (process.alive) process.terminate(code, false);
  result.exit_code = process.exit_code;
  return result;
}

Machine::AsProcess::AsProcess(Machine& m, Process& p) : machine_(m), process_(p), previous_(m.current_) {
  m.current_ = &p;
  ++p.executing;
}

Machine::AsProcess::~AsProcess() {
  machine_.current_ = previous_;
  // A process that ended while its code ran lets go of its modules and views only now.
  if (--process_.executing == 0 && !process_.alive) process_.release_resources();
}

}  // namespace winsim
