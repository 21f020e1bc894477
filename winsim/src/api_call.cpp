#include <winsim/api_call.h>

#include <windows.h>

namespace winsim {

namespace {
// What a process that has crashed gets from every further call.
constexpr DWORD kDeadProcessError = 1067;  // ERROR_PROCESS_ABORTED
constexpr DWORD kCrashExitCode = 0xC0000005;
}  // namespace

ApiCall::ApiCall(const char* function, const wchar_t* subject)
    : ApiCall(function, subject ? std::wstring_view(subject) : std::wstring_view()) {}

ApiCall::ApiCall(const char* function, std::wstring_view subject) : machine_(Machine::current()) {
  Process& caller = machine_.current_process();
  CallRecord record;
  record.sequence = machine_.trace().next_sequence_++;
  record.process_id = caller.id;
  record.function = function;
  record.subject = std::wstring(subject);
  if (!caller.alive) {
    blocked_ = true;
    error_ = kDeadProcessError;
  } else {
    Faults::Verdict verdict = machine_.faults().judge(record);
    if (verdict.crash) {
      caller.terminate(kCrashExitCode, true);
      blocked_ = true;
      error_ = kDeadProcessError;
    } else if (verdict.fail) {
      blocked_ = true;
      error_ = verdict.error;
      record.injected = true;
    }
  }
  machine_.trace().calls_.push_back(std::move(record));
  index_ = machine_.trace().calls_.size() - 1;
}

void ApiCall::record_failure(DWORD error) {
  auto& calls = machine_.trace().calls_;
  if (index_ < calls.size()) {
    calls[index_].failed = true;
    calls[index_].error = error;
  }
}

LSTATUS ApiCall::status(LSTATUS code) {
  if (code != 0) record_failure(static_cast<DWORD>(code));
  return code;
}

}  // namespace winsim

namespace winsim {
void ApiCall::set_last_error(DWORD error) { ::SetLastError(error); }
}  // namespace winsim
