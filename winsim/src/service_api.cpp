// Service control manager functions over the machine's ServiceControlManager.
#include <windows.h>
#include <winsim/api_call.h>
#include <winsim/services.h>

#include <cstring>

using winsim::ApiCall;
using winsim::Service;
using winsim::ServiceControlManager;

namespace {

constexpr DWORD kErrorDatabaseDoesNotExist = 1065;  // ERROR_DATABASE_DOES_NOT_EXIST

class ManagerObject : public winsim::KernelObject {
 public:
  const char* type_name() const override { return "SCManager"; }
};

class ServiceObject : public winsim::KernelObject {
 public:
  explicit ServiceObject(std::wstring name) : name(std::move(name)) {}
  const char* type_name() const override { return "Service"; }
  std::wstring name;
};

ServiceControlManager& scm(ApiCall& call) { return call.machine().component<ServiceControlManager>(); }

// The service behind a handle and the rights it was opened with; null when the handle is
// not a service handle of the calling process.
Service* service_of(ApiCall& call, SC_HANDLE handle, ACCESS_MASK* access) {
  HANDLE h = reinterpret_cast<HANDLE>(handle);
  auto object = call.process().handles.get<ServiceObject>(h);
  if (!object) return nullptr;
  *access = call.process().handles.find(h)->access;
  return scm(call).find(object->name);
}

bool is_local_machine(ApiCall& call, LPCWSTR name) {
  if (name == nullptr || *name == L'\0') return true;
  std::wstring_view n(name);
  while (!n.empty() && n.front() == L'\\') n.remove_prefix(1);
  return winsim::iequals(n, call.machine().computer_name()) || n == L"." || winsim::iequals(n, L"localhost");
}

void copy_status(const SERVICE_STATUS_PROCESS& from, LPSERVICE_STATUS to) {
  if (to == nullptr) return;
  to->dwServiceType = from.dwServiceType;
  to->dwCurrentState = from.dwCurrentState;
  to->dwControlsAccepted = from.dwControlsAccepted;
  to->dwWin32ExitCode = from.dwWin32ExitCode;
  to->dwServiceSpecificExitCode = from.dwServiceSpecificExitCode;
  to->dwCheckPoint = from.dwCheckPoint;
  to->dwWaitHint = from.dwWaitHint;
}

}  // namespace

SC_HANDLE WINAPI OpenSCManagerW(LPCWSTR machine_name, LPCWSTR database_name, DWORD desired_access) {
  ApiCall call("OpenSCManagerW", machine_name);
  if (call.blocked()) return call.fail(SC_HANDLE{});
  if (!is_local_machine(call, machine_name)) return call.fail(SC_HANDLE{}, RPC_S_SERVER_UNAVAILABLE);
  if (database_name != nullptr && !winsim::iequals(database_name, SERVICES_ACTIVE_DATABASEW)) {
    return call.fail(SC_HANDLE{}, kErrorDatabaseDoesNotExist);
  }
  // Every caller may connect; the product runs elevated, so the rest is granted as asked.
  HANDLE h = call.process().handles.insert(std::make_shared<ManagerObject>(), desired_access | SC_MANAGER_CONNECT);
  return reinterpret_cast<SC_HANDLE>(h);
}

SC_HANDLE WINAPI OpenServiceW(SC_HANDLE manager, LPCWSTR service_name, DWORD desired_access) {
  ApiCall call("OpenServiceW", service_name);
  if (call.blocked()) return call.fail(SC_HANDLE{});
  if (!call.process().handles.get<ManagerObject>(reinterpret_cast<HANDLE>(manager))) {
    return call.fail(SC_HANDLE{}, ERROR_INVALID_HANDLE);
  }
  if (service_name == nullptr || *service_name == L'\0') return call.fail(SC_HANDLE{}, ERROR_INVALID_NAME);
  Service* service = scm(call).find(service_name);
  if (service == nullptr) return call.fail(SC_HANDLE{}, ERROR_SERVICE_DOES_NOT_EXIST);
  if ((desired_access & service->denied_access) != 0) return call.fail(SC_HANDLE{}, ERROR_ACCESS_DENIED);
  HANDLE h = call.process().handles.insert(std::make_shared<ServiceObject>(service->name()), desired_access);
  return reinterpret_cast<SC_HANDLE>(h);
}

BOOL WINAPI CloseServiceHandle(SC_HANDLE handle) {
  ApiCall call("CloseServiceHandle");
  if (call.blocked()) return call.fail(FALSE);
  HANDLE h = reinterpret_cast<HANDLE>(handle);
  auto& handles = call.process().handles;
  if (!handles.get<ManagerObject>(h) && !handles.get<ServiceObject>(h)) return call.fail(FALSE, ERROR_INVALID_HANDLE);
  handles.close(h);
  return TRUE;
}

BOOL WINAPI QueryServiceStatusEx(SC_HANDLE handle, SC_STATUS_TYPE info_level, LPBYTE buffer, DWORD buffer_size,
                                 LPDWORD bytes_needed) {
  ApiCall call("QueryServiceStatusEx");
  if (call.blocked()) return call.fail(FALSE);
  ACCESS_MASK access = 0;
  Service* service = service_of(call, handle, &access);
  if (service == nullptr) return call.fail(FALSE, ERROR_INVALID_HANDLE);
  if (info_level != SC_STATUS_PROCESS_INFO) return call.fail(FALSE, ERROR_INVALID_LEVEL);
  if ((access & SERVICE_QUERY_STATUS) == 0) return call.fail(FALSE, ERROR_ACCESS_DENIED);
  if (bytes_needed == nullptr) return call.fail(FALSE, ERROR_INVALID_ADDRESS);
  if (buffer_size < sizeof(SERVICE_STATUS_PROCESS) || buffer == nullptr) {
    *bytes_needed = sizeof(SERVICE_STATUS_PROCESS);
    return call.fail(FALSE, ERROR_INSUFFICIENT_BUFFER);
  }
  service->note_query();
  SERVICE_STATUS_PROCESS status = service->status();
  std::memcpy(buffer, &status, sizeof status);
  *bytes_needed = sizeof(SERVICE_STATUS_PROCESS);
  service->note_answered();
  return TRUE;
}

BOOL WINAPI StartServiceW(SC_HANDLE handle, DWORD argument_count, LPCWSTR* arguments) {
  ApiCall call("StartServiceW");
  if (call.blocked()) return call.fail(FALSE);
  ACCESS_MASK access = 0;
  Service* service = service_of(call, handle, &access);
  if (service == nullptr) return call.fail(FALSE, ERROR_INVALID_HANDLE);
  if ((access & SERVICE_START) == 0) return call.fail(FALSE, ERROR_ACCESS_DENIED);
  if (service->start_type == SERVICE_DISABLED) return call.fail(FALSE, ERROR_SERVICE_DISABLED);
  // The service's process still exists in every state but STOPPED.
  if (service->state() != SERVICE_STOPPED) return call.fail(FALSE, ERROR_SERVICE_ALREADY_RUNNING);
  service->begin_start();
  return TRUE;
}

BOOL WINAPI ControlService(SC_HANDLE handle, DWORD control, LPSERVICE_STATUS status) {
  ApiCall call("ControlService");
  if (call.blocked()) return call.fail(FALSE);
  ACCESS_MASK access = 0;
  Service* service = service_of(call, handle, &access);
  if (service == nullptr) return call.fail(FALSE, ERROR_INVALID_HANDLE);

  DWORD needed = 0;
  DWORD accept_flag = 0;
  switch (control) {
    case SERVICE_CONTROL_STOP:
      needed = SERVICE_STOP;
      accept_flag = SERVICE_ACCEPT_STOP;
      break;
    case SERVICE_CONTROL_PAUSE:
    case SERVICE_CONTROL_CONTINUE:
      needed = SERVICE_PAUSE_CONTINUE;
      accept_flag = SERVICE_ACCEPT_PAUSE_CONTINUE;
      break;
    case SERVICE_CONTROL_INTERROGATE:
      needed = SERVICE_INTERROGATE;
      break;
    default:
      return call.fail(FALSE, ERROR_INVALID_PARAMETER);
  }
  if ((access & needed) == 0) return call.fail(FALSE, ERROR_ACCESS_DENIED);

  switch (service->state()) {
    case SERVICE_STOPPED:
      copy_status(service->status(), status);
      return call.fail(FALSE, ERROR_SERVICE_NOT_ACTIVE);
    case SERVICE_RUNNING:
    case SERVICE_PAUSED:
      break;
    default:
      // A pending service takes no controls until it reports a stable state again.
      copy_status(service->status(), status);
      return call.fail(FALSE, ERROR_SERVICE_CANNOT_ACCEPT_CTRL);
  }
  if (accept_flag != 0 && (service->controls_accepted & accept_flag) == 0) {
    copy_status(service->status(), status);
    return call.fail(FALSE, ERROR_INVALID_SERVICE_CONTROL);
  }

  if (control == SERVICE_CONTROL_STOP) {
    service->begin_stop();
  } else if (control == SERVICE_CONTROL_PAUSE && service->state() == SERVICE_RUNNING) {
    service->begin_pause();
  } else if (control == SERVICE_CONTROL_CONTINUE && service->state() == SERVICE_PAUSED) {
    service->begin_continue();
  }
  copy_status(service->status(), status);
  return TRUE;
}
