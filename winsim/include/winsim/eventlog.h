// The machine's event log: every event a process reports through an event source.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <winsim/win32/types.h>

namespace winsim {

class Machine;

struct ReportedEvent {
  DWORD process_id = 0;
  std::wstring source;
  WORD type = 0;
  WORD category = 0;
  DWORD event_id = 0;
  std::vector<std::wstring> strings;
  std::vector<uint8_t> data;
  uint64_t time = 0;  // FILETIME ticks
};

class EventLog {
 public:
  explicit EventLog(Machine&) {}

  const std::vector<ReportedEvent>& events() const { return events_; }
  std::vector<ReportedEvent> events_from(std::wstring_view source) const;
  void record(ReportedEvent event) { events_.push_back(std::move(event)); }
  void clear() { events_.clear(); }

  nlohmann::json to_json() const;

 private:
  std::vector<ReportedEvent> events_;
};

// The event sources a process has registered, by handle value.
struct EventSourceHandles {
  std::map<uintptr_t, std::wstring> open;
  uintptr_t next = 0x00EE0000;
};

}  // namespace winsim
