#include <winsim/trace.h>

namespace winsim {

size_t Trace::count(std::string_view function) const {
  size_t n = 0;
  for (const auto& c : calls_)
    if (c.function == function) ++n;
  return n;
}

void Faults::fail_nth(std::string function, uint64_t n, DWORD error) {
  Rule r;
  r.function = std::move(function);
  r.nth = n;
  r.error = error;
  rules_.push_back(std::move(r));
}

void Faults::fail_all(std::string function, DWORD error, uint64_t times) {
  Rule r;
  r.function = std::move(function);
  r.times = times;
  r.error = error;
  rules_.push_back(std::move(r));
}

void Faults::fail_when(Predicate predicate, DWORD error, uint64_t times) {
  Rule r;
  r.predicate = std::move(predicate);
  r.times = times;
  r.error = error;
  rules_.push_back(std::move(r));
}

void Faults::fail_call(uint64_t k, DWORD error) {
  Rule r;
  r.nth = k;
  r.error = error;
  rules_.push_back(std::move(r));
}

void Faults::crash_at_call(uint64_t k) {
  Rule r;
  r.nth = k;
  r.crash = true;
  rules_.push_back(std::move(r));
}

void Faults::clear() { rules_.clear(); }

Faults::Verdict Faults::judge(const CallRecord& call) {
  Verdict verdict;
  for (auto& rule : rules_) {
    if (!rule.function.empty() && rule.function != call.function) continue;
    if (rule.predicate && !rule.predicate(call)) continue;
    ++rule.seen;
    if (rule.nth != 0 && rule.seen != rule.nth) continue;
    if (rule.times != 0 && rule.fired >= rule.times) continue;
    ++rule.fired;
    if (verdict.fail || verdict.crash) continue;  // the first rule that fires decides
    verdict.fail = !rule.crash;
    verdict.crash = rule.crash;
    verdict.error = rule.error;
  }
  return verdict;
}

}  // namespace winsim
