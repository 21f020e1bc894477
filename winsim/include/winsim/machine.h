// One simulated Windows machine. A test creates one; while it exists it is the machine the
// Windows functions of the Linux build act on.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include <winsim/clock.h>
#include <winsim/process.h>
#include <winsim/trace.h>

namespace winsim {

struct RunResult {
  DWORD exit_code = 0;
  bool crashed = false;
  DWORD process_id = 0;
};

class Machine {
 public:
  Machine();
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // The machine of the running test; aborts when there is none.
  static Machine& current();
  static bool exists();

  Clock& clock() { return clock_; }
  Trace& trace() { return trace_; }
  Faults& faults() { return faults_; }
  std::vector<std::wstring>& debug_output() { return debug_output_; }

  // The machine's default environment, which every new process starts from.
  std::map<std::wstring, std::wstring, CaseInsensitiveLess>& environment() { return environment_; }
  std::wstring& computer_name() { return computer_name_; }

  // A subsystem of the machine (file system, registry, spooler, ...), created on first use
  // and destroyed with the machine, after every process.
  template <class T>
  T& component() {
    auto it = components_.find(std::type_index(typeid(T)));
    if (it == components_.end()) {
      auto made = std::make_shared<T>(*this);
      component_order_.push_back(made);
      it = components_.emplace(std::type_index(typeid(T)), made).first;
    }
    return *std::static_pointer_cast<T>(it->second);
  }

  // Processes. The ambient process is the one whose identity the test's own calls carry
  // outside of run().
  Process& ambient_process() { return *ambient_; }
  Process& current_process() { return *current_; }
  Process& create_process(const ProcessSpec& process_desc);  // a record; its code does not run
  Process* find_process(DWORD id);
  std::vector<Process*> processes();

  // Runs `body` as a new process made from `process_desc`; its handles are closed when it returns.
  RunResult run(const ProcessSpec& process_desc, const std::function<DWORD()>& body);

  // Makes `process` the caller of every Windows function until the scope ends.
  class AsProcess {
   public:
    AsProcess(Machine& m, Process& p);
    ~AsProcess();
    AsProcess(const AsProcess&) = delete;
    AsProcess& operator=(const AsProcess&) = delete;

   private:
    Machine& machine_;
    Process& process_;
    Process* previous_;
  };

 private:
  Clock clock_;
  Trace trace_;
  Faults faults_;
  std::vector<std::wstring> debug_output_;
  std::map<std::wstring, std::wstring, CaseInsensitiveLess> environment_;
  std::wstring computer_name_ = L"ZELT-PC";

  std::map<std::type_index, std::shared_ptr<void>> components_;
  std::vector<std::shared_ptr<void>> component_order_;

  std::vector<std::unique_ptr<Process>> processes_;
  Process* ambient_ = nullptr;
  Process* current_ = nullptr;
  DWORD next_process_id_ = 4000;
};

}  // namespace winsim
