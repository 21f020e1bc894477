#include <winsim/eventlog.h>

#include <winsim/text.h>

namespace winsim {

std::vector<ReportedEvent> EventLog::events_from(std::wstring_view source) const {
  std::vector<ReportedEvent> out;
  for (const auto& e : events_)
    if (iequals(e.source, source)) out.push_back(e);
  return out;
}

nlohmann::json EventLog::to_json() const {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& e : events_) {
    nlohmann::json strings = nlohmann::json::array();
    for (const auto& s : e.strings) strings.push_back(to_utf8(s));
    out.push_back({{"process_id", e.process_id},
                   {"source", to_utf8(e.source)},
                   {"type", e.type},
                   {"category", e.category},
                   {"event_id", e.event_id},
                   {"strings", strings},
                   {"data_size", e.data.size()}});
  }
  return out;
}

}  // namespace winsim
