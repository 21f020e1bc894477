#include <winsim/machine.h>
#include <winsim/services.h>

namespace winsim {

namespace {
bool is_pending(DWORD state) {
  return state == SERVICE_START_PENDING || state == SERVICE_STOP_PENDING || state == SERVICE_CONTINUE_PENDING ||
         state == SERVICE_PAUSE_PENDING;
}
// Process ids of service processes; they never collide with the machine's own processes,
// which count up from 4000.
constexpr DWORD kFirstServiceProcessId = 900;
}  // namespace

Service::Service(Machine& machine, std::wstring name, DWORD state)
    : machine_(machine), name_(std::move(name)), state_(state) {
  if (state_ != SERVICE_STOPPED) process_id_ = kFirstServiceProcessId;
}

SERVICE_STATUS_PROCESS Service::status() const {
  SERVICE_STATUS_PROCESS s{};
  s.dwServiceType = service_type;
  s.dwCurrentState = state_;
  // A service in a pending state or stopped takes no controls.
  s.dwControlsAccepted = (state_ == SERVICE_RUNNING || state_ == SERVICE_PAUSED) ? controls_accepted : 0;
  s.dwWin32ExitCode = exit_code_;
  s.dwCheckPoint = is_pending(state_) ? check_point_ : 0;
  s.dwWaitHint = is_pending(state_) ? wait_hint_ : 0;
  s.dwProcessId = state_ == SERVICE_STOPPED ? 0 : process_id_;
  return s;
}

void Service::change(DWORD state, DWORD wait_hint) {
  DWORD previous = state_;
  if (state == SERVICE_STOPPED) {
    process_id_ = 0;
  } else if (previous == SERVICE_STOPPED) {
    process_id_ = kFirstServiceProcessId + static_cast<DWORD>(4 * ++runs_);
    exit_code_ = 0;
  }
  state_ = state;
  wait_hint_ = wait_hint;
  check_point_ = is_pending(state) ? check_point_ + 1 : 0;
  // Observers may change the state again; iterate over a copy so they may also add more.
  std::vector<Observer> observers = observers_;
  for (auto& o : observers) o(*this, previous);
  machine_.component<ServiceControlManager>().notify(*this, previous);
}

void Service::set_state(DWORD state) {
  ++generation_;
  exit_code_ = 0;
  change(state, is_pending(state) ? 2000 : 0);
}

void Service::transition(DWORD pending_state, DWORD final_state, const ServiceTransition& how, DWORD final_exit_code) {
  uint64_t generation = ++generation_;
  auto finish = [this, final_state, final_exit_code] {
    exit_code_ = final_exit_code;
    change(final_state, 0);
  };
  if (how.pending_ms && *how.pending_ms == 0) {
    finish();
    return;
  }
  change(pending_state, how.wait_hint_ms);
  if (!how.pending_ms) return;
  std::weak_ptr<int> alive = alive_;
  machine_.clock().schedule_in(*how.pending_ms, [this, alive, generation, finish] {
    if (!alive.expired() && generation_ == generation) finish();
  });
}

void Service::begin_start() {
  if (start_failure_exit_code != 0) {
    transition(SERVICE_START_PENDING, SERVICE_STOPPED, start, start_failure_exit_code);
  } else {
    transition(SERVICE_START_PENDING, SERVICE_RUNNING, start, 0);
  }
}
void Service::begin_stop() { transition(SERVICE_STOP_PENDING, SERVICE_STOPPED, stop, 0); }
void Service::begin_pause() { transition(SERVICE_PAUSE_PENDING, SERVICE_PAUSED, pause, 0); }
void Service::begin_continue() { transition(SERVICE_CONTINUE_PENDING, SERVICE_RUNNING, resume, 0); }

void Service::on_query(uint64_t n, Action action) { query_hooks_.emplace_back(queries_ + n, std::move(action)); }

void Service::after_query(uint64_t n, Action action) { answer_hooks_.emplace_back(queries_ + n, std::move(action)); }

namespace {
void run_due(std::vector<std::pair<uint64_t, Service::Action>>& hooks, uint64_t count, Service& service) {
  for (size_t i = 0; i < hooks.size();) {
    if (hooks[i].first == count) {
      Service::Action action = std::move(hooks[i].second);
      hooks.erase(hooks.begin() + static_cast<std::ptrdiff_t>(i));
      action(service);
    } else {
      ++i;
    }
  }
}
}  // namespace

void Service::note_query() {
  ++queries_;
  run_due(query_hooks_, queries_, *this);
}

void Service::note_answered() { run_due(answer_hooks_, queries_, *this); }

ServiceControlManager::ServiceControlManager(Machine& machine) : machine_(machine) {
  add(kSpoolerName, SERVICE_RUNNING);
}

Service& ServiceControlManager::add(const std::wstring& name, DWORD state) {
  auto& slot = services_[name];
  slot = std::make_unique<Service>(machine_, name, state);
  return *slot;
}

void ServiceControlManager::remove(std::wstring_view name) {
  auto it = services_.find(name);
  if (it != services_.end()) services_.erase(it);
}

void ServiceControlManager::notify(Service& service, DWORD previous_state) {
  std::vector<Service::Observer> observers = observers_;
  for (auto& o : observers) o(service, previous_state);
}

Service* ServiceControlManager::find(std::wstring_view name) {
  auto it = services_.find(name);
  return it == services_.end() ? nullptr : it->second.get();
}

}  // namespace winsim
