// The service control manager of the simulated machine: services whose state changes a test
// scripts against the virtual clock (how long each pending state lasts, a start or stop
// that never completes, a disabled service, changes made by someone else).
#pragma once

#include <winsim/text.h>
#include <winsim/win32/winerror.h>
#include <winsim/win32/winsvc.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace winsim {

class Machine;

// How one kind of transition (start, stop, pause, continue) plays out.
struct ServiceTransition {
  // How long the pending state lasts; nullopt: the service never leaves it.
  std::optional<uint64_t> pending_ms = 0;
  DWORD wait_hint_ms = 2000;
};

class Service {
 public:
  using Observer = std::function<void(Service&, DWORD previous_state)>;
  using Action = std::function<void(Service&)>;

  Service(Machine& machine, std::wstring name, DWORD state);
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  const std::wstring& name() const { return name_; }
  DWORD state() const { return state_; }
  SERVICE_STATUS_PROCESS status() const;

  // The script.
  DWORD service_type = SERVICE_WIN32_OWN_PROCESS;
  DWORD start_type = SERVICE_AUTO_START;  // SERVICE_DISABLED: StartServiceW fails with 1058
  DWORD controls_accepted = SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_PAUSE_CONTINUE;
  ServiceTransition start;
  ServiceTransition stop;
  ServiceTransition pause;
  ServiceTransition resume;  // SERVICE_CONTROL_CONTINUE
  // Non-zero: the start ends in STOPPED with this exit code instead of RUNNING.
  DWORD start_failure_exit_code = 0;
  // Rights OpenServiceW refuses with ERROR_ACCESS_DENIED, as a service's DACL would.
  DWORD denied_access = 0;

  // State changes. set_state is someone else's doing (or the service's own): it takes
  // effect at once and cancels whatever transition was under way. The begin_* calls run a
  // scripted transition through its pending state.
  void set_state(DWORD state);
  void begin_start();
  void begin_stop();
  void begin_pause();
  void begin_continue();

  // Runs `action` right before the n-th status query from now is answered (1 = the next),
  // or right after it was answered: a change between that query and the caller's next call.
  void on_query(uint64_t n, Action action);
  void after_query(uint64_t n, Action action);
  // Called on every change of state.
  void observe(Observer observer) { observers_.push_back(std::move(observer)); }

  uint64_t query_count() const { return queries_; }
  // Used by QueryServiceStatusEx around its answer.
  void note_query();
  void note_answered();

 private:
  void transition(DWORD pending_state, DWORD final_state, const ServiceTransition& how, DWORD final_exit_code);
  void change(DWORD state, DWORD wait_hint);

  Machine& machine_;
  std::wstring name_;
  DWORD state_;
  DWORD wait_hint_ = 0;
  DWORD check_point_ = 0;
  DWORD exit_code_ = 0;
  DWORD process_id_ = 0;
  uint64_t generation_ = 0;  // scheduled completions of superseded transitions do nothing
  uint64_t queries_ = 0;
  uint64_t runs_ = 0;
  std::vector<std::pair<uint64_t, Action>> query_hooks_;
  std::vector<std::pair<uint64_t, Action>> answer_hooks_;
  std::vector<Observer> observers_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // scheduled actions outlive a removed service
};

class ServiceControlManager {
 public:
  static constexpr const wchar_t* kSpoolerName = L"Spooler";

  // A fresh machine has the Spooler service, running.
  explicit ServiceControlManager(Machine& machine);
  ServiceControlManager(const ServiceControlManager&) = delete;
  ServiceControlManager& operator=(const ServiceControlManager&) = delete;

  Service& add(const std::wstring& name, DWORD state = SERVICE_STOPPED);
  void remove(std::wstring_view name);
  Service* find(std::wstring_view name);
  Service& spooler() { return *find(kSpoolerName); }

  // Called on every change of state of any service, also of one added later.
  void observe(Service::Observer observer) { observers_.push_back(std::move(observer)); }
  void notify(Service& service, DWORD previous_state);

 private:
  Machine& machine_;
  std::vector<Service::Observer> observers_;
  std::map<std::wstring, std::unique_ptr<Service>, CaseInsensitiveLess> services_;
};

}  // namespace winsim
