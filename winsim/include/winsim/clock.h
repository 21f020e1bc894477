// The machine's virtual clock: nothing really sleeps, time moves only when the simulated
// program sleeps or waits, or when a test advances it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include <winsim/win32/types.h>

namespace winsim {

class Clock {
 public:
  using Action = std::function<void()>;

  // Milliseconds since the machine booted.
  uint64_t now_ms() const { return now_ms_; }

  // Moves time forward, running every scheduled action that falls due on the way, in order.
  void advance(uint64_t ms);
  // Runs `action` when the clock reaches `now + delay_ms`.
  void schedule_in(uint64_t delay_ms, Action action);
  void schedule_at(uint64_t at_ms, Action action);
  bool has_pending() const { return !scheduled_.empty(); }

  // Local wall-clock time at boot; the local time is this plus now_ms.
  void set_boot_local_time(const SYSTEMTIME& t);
  SYSTEMTIME local_time() const;
  // UTC is the local time shifted by the machine's bias (minutes, local = UTC - bias).
  void set_utc_bias_minutes(int32_t bias) { utc_bias_minutes_ = bias; }
  SYSTEMTIME system_time() const;
  // 100-ns intervals since 1601-01-01 UTC.
  uint64_t file_time_utc() const;

 private:
  uint64_t now_ms_ = 1'000'000;
  int64_t boot_local_ms_since_1601_ = 0;  // set in the constructor of Machine
  int32_t utc_bias_minutes_ = 0;
  uint64_t next_sequence_ = 0;
  std::multimap<std::pair<uint64_t, uint64_t>, Action> scheduled_;

  friend class Machine;
};

SYSTEMTIME systemtime_from_ms_since_1601(int64_t ms);
int64_t ms_since_1601_from_systemtime(const SYSTEMTIME& t);

}  // namespace winsim
