// RegisterEventSourceW, ReportEventW and DeregisterEventSource over winsim::EventLog.
#include <windows.h>

#include <string>

#include <winsim/api_call.h>
#include <winsim/eventlog.h>

using winsim::ApiCall;
using winsim::EventSourceHandles;

namespace {
// Handles are opaque values of the event log service, apart from kernel handles.
constexpr uintptr_t kHandleStep = 0x10;

bool is_this_computer(std::wstring_view server, const std::wstring& computer_name) {
  while (!server.empty() && server.front() == L'\\') server.remove_prefix(1);
  return server.empty() || winsim::iequals(server, computer_name);
}
}  // namespace

HANDLE WINAPI RegisterEventSourceW(LPCWSTR server_name, LPCWSTR source_name) {
  ApiCall call("RegisterEventSourceW", source_name);
  if (call.blocked()) return call.fail(HANDLE{nullptr});
  if (source_name == nullptr) return call.fail(HANDLE{nullptr}, ERROR_INVALID_PARAMETER);
  if (server_name != nullptr && !is_this_computer(server_name, call.machine().computer_name()))
    return call.fail(HANDLE{nullptr}, RPC_S_SERVER_UNAVAILABLE);
  auto& sources = call.process().state<EventSourceHandles>();
  const uintptr_t value = sources.next;
  sources.next += kHandleStep;
  sources.open[value] = source_name;
  return reinterpret_cast<HANDLE>(value);
}

BOOL WINAPI ReportEventW(HANDLE event_log, WORD type, WORD category, DWORD event_id, PSID user_sid,
                         WORD string_count, DWORD data_size, LPCWSTR* strings, LPVOID raw_data) {
  ApiCall call("ReportEventW");
  if (call.blocked()) return call.fail(FALSE);
  auto& sources = call.process().state<EventSourceHandles>();
  auto it = sources.open.find(reinterpret_cast<uintptr_t>(event_log));
  if (it == sources.open.end()) return call.fail(FALSE, ERROR_INVALID_HANDLE);
  if ((string_count != 0 && strings == nullptr) || (data_size != 0 && raw_data == nullptr))
    return call.fail(FALSE, ERROR_INVALID_PARAMETER);
  winsim::ReportedEvent event;
  event.process_id = call.process().id;
  event.source = it->second;
  event.type = type;
  event.category = category;
  event.event_id = event_id;
  for (WORD i = 0; i < string_count; ++i) event.strings.emplace_back(strings[i] ? strings[i] : L"");
  const auto* bytes = static_cast<const uint8_t*>(raw_data);
  if (data_size) event.data.assign(bytes, bytes + data_size);
  event.time = call.machine().clock().file_time_utc();
  call.machine().component<winsim::EventLog>().record(std::move(event));
  return TRUE;
}

BOOL WINAPI DeregisterEventSource(HANDLE event_log) {
  ApiCall call("DeregisterEventSource");
  if (call.blocked()) return call.fail(FALSE);
  if (call.process().state<EventSourceHandles>().open.erase(reinterpret_cast<uintptr_t>(event_log)) == 0)
    return call.fail(FALSE, ERROR_INVALID_HANDLE);
  return TRUE;
}
