#include <winsim/clock.h>

namespace winsim {

namespace {
constexpr int64_t kMsPerDay = 86'400'000;

bool is_leap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int days_in_month(int64_t y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && is_leap(y) ? 29 : kDays[m - 1];
}
}  // namespace

SYSTEMTIME systemtime_from_ms_since_1601(int64_t ms) {
  int64_t days = ms / kMsPerDay;
  int64_t rest = ms % kMsPerDay;
  SYSTEMTIME t{};
  t.wDayOfWeek = static_cast<WORD>((days + 1) % 7);  // 1601-01-01 was a Monday
  int64_t year = 1601;
  while (true) {
    int64_t len = is_leap(year) ? 366 : 365;
    if (days < len) break;
    days -= len;
    ++year;
  }
  int month = 1;
  while (days >= days_in_month(year, month)) days -= days_in_month(year, month++);
  t.wYear = static_cast<WORD>(year);
  t.wMonth = static_cast<WORD>(month);
  t.wDay = static_cast<WORD>(days + 1);
  t.wHour = static_cast<WORD>(rest / 3'600'000);
  t.wMinute = static_cast<WORD>(rest / 60'000 % 60);
  t.wSecond = static_cast<WORD>(rest / 1000 % 60);
  t.wMilliseconds = static_cast<WORD>(rest % 1000);
  return t;
}

int64_t ms_since_1601_from_systemtime(const SYSTEMTIME& t) {
  int64_t days = 0;
  for (int64_t y = 1601; y < t.wYear; ++y) days += is_leap(y) ? 366 : 365;
  for (int m = 1; m < t.wMonth; ++m) days += days_in_month(t.wYear, m);
  days += t.wDay - 1;
  return days * kMsPerDay + t.wHour * 3'600'000LL + t.wMinute * 60'000LL + t.wSecond * 1000LL + t.wMilliseconds;
}

void Clock::advance(uint64_t ms) {
  const uint64_t target = now_ms_ + ms;
  while (!scheduled_.empty() && scheduled_.begin()->first.first <= target) {
    auto it = scheduled_.begin();
    now_ms_ = it->first.first > now_ms_ ? it->first.first : now_ms_;
    Action action = std::move(it->second);
    scheduled_.erase(it);
    action();
  }
  now_ms_ = target;
}

void Clock::schedule_in(uint64_t delay_ms, Action action) { schedule_at(now_ms_ + delay_ms, std::move(action)); }

void Clock::schedule_at(uint64_t at_ms, Action action) {
  scheduled_.emplace(std::make_pair(at_ms, next_sequence_++), std::move(action));
}

void Clock::set_boot_local_time(const SYSTEMTIME& t) { boot_local_ms_since_1601_ = ms_since_1601_from_systemtime(t); }

SYSTEMTIME Clock::local_time() const {
  return systemtime_from_ms_since_1601(boot_local_ms_since_1601_ + static_cast<int64_t>(now_ms_));
}

SYSTEMTIME Clock::system_time() const {
  return systemtime_from_ms_since_1601(boot_local_ms_since_1601_ + static_cast<int64_t>(now_ms_) +
                                       utc_bias_minutes_ * 60'000LL);
}

uint64_t Clock::file_time_utc() const {
  return static_cast<uint64_t>(boot_local_ms_since_1601_ + static_cast<int64_t>(now_ms_) +
                               utc_bias_minutes_ * 60'000LL) *
         10'000;
}

}  // namespace winsim
