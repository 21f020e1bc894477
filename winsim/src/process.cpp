#include <winsim/process.h>

#include <winsim/machine.h>
#include <winsim/mappings.h>
#include <winsim/modules.h>

namespace winsim {

void Process::terminate(DWORD code, bool crash) {
  if (!alive) return;
  alive = false;
  crashed = crash;
  exit_code = code;
  handles.close_all();
  if (executing == 0) release_resources();
}

void Process::release_resources() {
  state_.erase(std::type_index(typeid(MappedViews)));
  state_.erase(std::type_index(typeid(LoadedModules)));
}

bool Process::request_termination(Machine& machine, DWORD code) {
  if (!alive || terminating) return false;
  terminating = true;
  if (never_ends) return true;
  if (ignores_termination_for_ms == 0) {
    terminate(code, false);
    return true;
  }
  const DWORD pid = id;
  machine.clock().schedule_in(ignores_termination_for_ms, [&machine, pid, code] {
    if (Process* p = machine.find_process(pid)) p->terminate(code, false);
  });
  return true;
}

std::shared_ptr<ProcessObject> Process::kernel_object() {
  std::shared_ptr<ProcessObject> object = object_.lock();
  if (!object) {
    object = std::make_shared<ProcessObject>(*this);
    object_ = object;
  }
  return object;
}

}  // namespace winsim
