// Call trace, fault injection and crash points.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <winsim/win32/types.h>

namespace winsim {

struct CallRecord {
  uint64_t sequence = 0;  // 1-based, over the machine's life
  DWORD process_id = 0;
  std::string function;
  std::wstring subject;  // the name the call is about (a path, key, service), may be empty
  bool failed = false;
  DWORD error = 0;
  bool injected = false;  // failed because a test said so
};

class Trace {
 public:
  const std::vector<CallRecord>& calls() const { return calls_; }
  size_t count(std::string_view function) const;
  void clear() { calls_.clear(); }
  // Calls recorded since `mark` (a value of size() taken earlier).
  size_t size() const { return calls_.size(); }

 private:
  std::vector<CallRecord> calls_;
  uint64_t next_sequence_ = 1;
  friend class ApiCall;
};

class Faults {
 public:
  using Predicate = std::function<bool(const CallRecord&)>;

  // The n-th call (1-based, counted from now) of `function` fails with `error`.
  void fail_nth(std::string function, uint64_t n, DWORD error);
  // Every call of `function` fails with `error` (`times` limits how many; 0 = unlimited).
  void fail_all(std::string function, DWORD error, uint64_t times = 0);
  // Every call for which `predicate` holds fails with `error` (`times` as above).
  void fail_when(Predicate predicate, DWORD error, uint64_t times = 0);
  // The k-th traced call (1-based, counted from now, any function) fails with `error`.
  void fail_call(uint64_t k, DWORD error);
  // The k-th traced call (1-based, counted from now) ends the calling process as a crash
  // would: the call does not happen, the process's handles are closed, and every later
  // call it makes fails without effect.
  void crash_at_call(uint64_t k);
  void clear();

  // Decides the fate of one call; used by ApiCall.
  struct Verdict {
    bool fail = false;
    bool crash = false;
    DWORD error = 0;
  };
  Verdict judge(const CallRecord& call);

 private:
  struct Rule {
    std::string function;  // empty: any
    uint64_t nth = 0;      // 0: every match
    uint64_t seen = 0;
    uint64_t times = 0;  // 0: unlimited
    uint64_t fired = 0;
    Predicate predicate;
    DWORD error = 0;
    bool crash = false;
  };
  std::vector<Rule> rules_;
};

}  // namespace winsim
