// Simulated processes: the one whose code runs now, and others that tests create as records.
#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include <winsim/handles.h>
#include <winsim/sync.h>
#include <winsim/text.h>

namespace winsim {

class Machine;
class ProcessObject;

struct ProcessSpec {
  std::wstring image_path = L"C:\\Program Files\\ZELT\\zeltvpcleanup.exe";
  // Empty: the quoted image path.
  std::wstring command_line;
  DWORD session_id = 1;
  std::wstring current_directory = L"C:\\Windows\\System32";
  // Added to (and overriding) the machine's default environment.
  std::map<std::wstring, std::wstring, CaseInsensitiveLess> environment;
  DWORD parent_id = 0;
  // The account the process runs as; HKEY_CURRENT_USER is this user's hive.
  std::wstring user_sid = L"S-1-5-18";
  DWORD thread_count = 1;

  // How a record (a tray, Explorer, ...) behaves while others look at it.
  // Ends by itself this long after it was made, with `exit_code`, unless it is already being
  // terminated by then.
  std::optional<uint64_t> exits_after_ms;
  DWORD exit_code = 0;
  // TerminateProcess succeeds at once but the process ends only this much later.
  uint64_t ignores_termination_for_ms = 0;
  // TerminateProcess succeeds but the process never ends: waits for it time out.
  bool never_ends = false;
  // OpenProcess refuses every access with 5, as for a protected process.
  bool denies_open = false;
};

class Process {
 public:
  DWORD id = 0;
  DWORD parent_id = 0;
  std::wstring image_path;
  std::wstring command_line;
  DWORD session_id = 1;
  std::wstring current_directory;
  std::map<std::wstring, std::wstring, CaseInsensitiveLess> environment;
  std::wstring user_sid;
  DWORD thread_count = 1;

  uint64_t ignores_termination_for_ms = 0;
  bool never_ends = false;
  bool denies_open = false;

  bool alive = true;
  bool crashed = false;
  bool terminating = false;  // TerminateProcess was called and accepted
  DWORD exit_code = 259;     // STILL_ACTIVE

  HandleTable handles;

  // Per-process state that a subsystem of the simulation keeps (loaded modules, ...),
  // created on first use.
  template <class T>
  T& state() {
    auto& slot = state_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>();
    return *std::static_pointer_cast<T>(slot);
  }

  // What GetCommandLineW returns; stable for the life of the process.
  std::wstring command_line_buffer;

  // Ends the process: closes its handles (which abandons the mutexes it owns) and, once its
  // code no longer runs, unloads its modules and unmaps its views, as Windows does at exit or
  // on a crash.
  void terminate(DWORD code, bool crash);

  // TerminateProcess: the process ends at once, after the time it ignores termination for, or
  // never. False when it has ended or is already being terminated.
  bool request_termination(Machine& machine, DWORD code);

  // The process object every handle to this process refers to. It outlives the process while
  // a handle is open, so that the process can still be opened, waited for and asked for its
  // exit code; once the last handle closes, its id is gone.
  std::shared_ptr<ProcessObject> kernel_object();
  bool has_kernel_object() const { return !object_.expired(); }

  // How many scopes run code as this process (Machine::run, Machine::AsProcess): its modules
  // and views stay mapped until the last one ends, since that code may still be using them.
  int executing = 0;
  void release_resources();

 private:
  std::map<std::type_index, std::shared_ptr<void>> state_;
  std::weak_ptr<ProcessObject> object_;
};

// A process as a kernel object: signalled once the process has ended.
class ProcessObject : public Waitable {
 public:
  explicit ProcessObject(Process& process) : process(process) {}
  const char* type_name() const override { return "Process"; }
  Grab try_acquire(Process&) override { return process.alive ? Grab::busy : Grab::acquired; }

  Process& process;
};

}  // namespace winsim
