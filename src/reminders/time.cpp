/*
 * Converts between local wall-clock readings, absolute instants and their stored text. For a due
 * time, the scanner reads the fields, the date becomes a count of days since 1970-01-01, and
 * resolve_local looks for the zone offset under which that reading is true. Stored text takes
 * another path: it is parsed with the offset it carries and written in UTC, so the local zone
 * plays no part. The zone itself is process-wide state in the C library, which refresh_local_zone
 * reloads for later conversions.
 */
#include "time.hpp"

#include <chrono>
#include <ctime>

#include <fmt/format.h>

#include "text.hpp"

namespace plumea_lib::reminders {
namespace {

namespace chr = std::chrono;

constexpr std::int64_t seconds_per_day = 86'400;

// Rounds down where C++ division rounds toward zero. For -1 second over 86,400 plain division
// gives 0, this gives -1, which puts the instant on the day before the epoch.
std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

struct CivilDate {
  int year;
  unsigned month;
  unsigned day;
};

// Negative before 1970; 1970-01-02 gives 1. The date must be real, so parsed dates go through
// is_real_day first.
std::int64_t days_from_civil(CivilDate date) {
  const chr::year_month_day ymd{chr::year{date.year}, chr::month{date.month}, chr::day{date.day}};
  return chr::sys_days{ymd}.time_since_epoch().count();
}

CivilDate civil_from_days(std::int64_t days) {
  const chr::year_month_day ymd{chr::sys_days{chr::days{days}}};
  return {static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day())};
}

// Knows month lengths and leap years: 2024-02-29 passes, 2025-02-29 does not.
bool is_real_day(int year, unsigned month, unsigned day) {
  return chr::year_month_day{chr::year{year}, chr::month{month}, chr::day{day}}.ok();
}

// A small strftime-style scanner: numeric fields and literal separators, the whole text
// consumed. Its failure descriptions are the ones the messages carry.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : m_text(text) {}

  // Reads a number of `min_digits` to `max_digits` digits.
  Result<int> number(int min_digits, int max_digits) {
    int value = 0;
    int digits = 0;
    // Digits beyond `max_digits` are left in place for the next step to refuse: with a limit of
    // two, "123" reads as 12 and the following separator check meets the 3.
    while (digits < max_digits && m_pos < m_text.size() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9') {
      value = value * 10 + (m_text[m_pos] - '0');
      ++m_pos;
      ++digits;
    }
    // Where the scan stopped picks the reason: with four digits wanted, "20" ran out of text,
    // while "20x5" met a wrong character.
    if (digits < min_digits) return fail(m_pos >= m_text.size() ? "premature end of input" : "input contains invalid characters");
    return value;
  }

  Result<void> literal(char c) {
    if (m_pos >= m_text.size()) return fail("premature end of input");
    if (m_text[m_pos] != c) return fail("input contains invalid characters");
    ++m_pos;
    return {};
  }

  Result<void> end() const {
    if (m_pos != m_text.size()) return fail("trailing input");
    return {};
  }

 private:
  std::string_view m_text;
  std::size_t m_pos = 0;
};

struct WallTime {
  int hour;
  int minute;
  int second;
};

// Month and day may have one digit, so "2025-6-1" reads as 2025-06-01, but the year needs exactly
// four.
Result<CivilDate> scan_date(std::string_view text) {
  Scanner scan(text);
  PLUMEA_TRY(year, scan.number(4, 4));
  PLUMEA_TRY_VOID(scan.literal('-'));
  PLUMEA_TRY(month, scan.number(1, 2));
  PLUMEA_TRY_VOID(scan.literal('-'));
  PLUMEA_TRY(day, scan.number(1, 2));
  PLUMEA_TRY_VOID(scan.end());
  if (!is_real_day(year, static_cast<unsigned>(month), static_cast<unsigned>(day))) {
    return fail("input is out of range");
  }
  return CivilDate{year, static_cast<unsigned>(month), static_cast<unsigned>(day)};
}

// Accepts exactly one of the two forms: without `with_seconds`, "07:30:15" fails at the end check.
// It gives no reason for a failure, as its caller reports one message for them all.
std::optional<WallTime> scan_time(std::string_view text, bool with_seconds) {
  Scanner scan(text);
  auto hour = scan.number(1, 2);
  if (!hour || !scan.literal(':')) return std::nullopt;
  auto minute = scan.number(1, 2);
  if (!minute) return std::nullopt;
  int second = 0;
  if (with_seconds) {
    if (!scan.literal(':')) return std::nullopt;
    auto read = scan.number(1, 2);
    if (!read) return std::nullopt;
    second = *read;
  }
  if (!scan.end()) return std::nullopt;
  if (*hour > 23 || *minute > 59 || second > 59) return std::nullopt;
  return WallTime{*hour, *minute, second};
}

// Wall-clock seconds counted as if the local zone were UTC.
std::int64_t wall_seconds(const struct tm& fields) {
  // `tm` counts years from 1900 and months from 0, so June 2025 arrives as 125 and 5.
  const auto days = days_from_civil({fields.tm_year + 1900, static_cast<unsigned>(fields.tm_mon + 1),
                                     static_cast<unsigned>(fields.tm_mday)});
  return days * seconds_per_day + fields.tm_hour * 3600 + fields.tm_min * 60 + fields.tm_sec;
}

// The earliest instant whose local wall-clock reading is `wall`, or nothing when the zone
// skips it or it lies outside what the system can convert. The offsets in force a day
// before and a day after `wall` are the ones on either side of any clock change that
// could touch it (zones are never more than 14 hours from UTC, and never change twice
// within two days); each gives one candidate, kept when it reads back as `wall`.
std::optional<std::int64_t> resolve_local(std::int64_t wall) {
  std::optional<std::int64_t> earliest;
  std::optional<long> tried;
  for (const std::int64_t probe : {-seconds_per_day, seconds_per_day}) {
    const time_t at = static_cast<time_t>(wall + probe);
    struct tm sample {};
    if (localtime_r(&at, &sample) == nullptr) continue;
    // Away from a clock change both probes find the same offset, and the second would only repeat
    // the first candidate.
    if (tried == sample.tm_gmtoff) continue;
    tried = sample.tm_gmtoff;
    const time_t candidate = static_cast<time_t>(wall - sample.tm_gmtoff);
    struct tm check {};
    if (localtime_r(&candidate, &check) == nullptr) continue;
    // Take a change from UTC+1 to UTC+2 at 02:00. For the skipped 02:30 the candidates are 01:30
    // and 00:30 UTC, which read back as 03:30 and 01:30, so neither is kept.
    if (wall_seconds(check) != wall) continue;
    // When clocks go back from UTC+2 to UTC+1 at 03:00, 02:30 occurs twice. Both 00:30 and 01:30
    // UTC read back correctly and the first of them wins.
    if (!earliest || candidate < *earliest) earliest = candidate;
  }
  return earliest;
}

}  // namespace

Instant system_now() {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  return Instant{static_cast<std::int64_t>(now.tv_sec), static_cast<std::uint32_t>(now.tv_nsec)};
}

void refresh_local_zone() { tzset(); }

Result<Instant> parse_due_instant(std::string_view date, std::string_view time, const Clock& clock) {
  auto day = scan_date(trim_white_space(date));
  if (!day) return fail(fmt::format("Invalid date '{}': {}", date, day.error()));

  const auto trimmed_time = trim_white_space(time);
  WallTime at{12, 0, 0};
  if (!trimmed_time.empty()) {
    auto read = scan_time(trimmed_time, false);
    if (!read) read = scan_time(trimmed_time, true);
    if (!read) return fail(fmt::format("Invalid time format '{}', expected HH:mm", time));
    at = *read;
  }

  // The reading is counted as if it were UTC: 07:30 on 1970-01-02 is 86,400 + 27,000 = 113,400.
  // resolve_local then takes the zone offset off.
  const std::int64_t wall = days_from_civil(*day) * seconds_per_day + at.hour * 3600 + at.minute * 60 + at.second;
  if (auto instant = resolve_local(wall)) return Instant{*instant, 0};
  if (auto instant = resolve_local(wall + 3600)) return Instant{*instant, 0};
  // Reached when a gap also covers the later reading, as when a zone drops a whole calendar day,
  // or when the system cannot convert the time.
  return clock();
}

std::string format_instant(Instant instant) {
  const auto days = floor_div(instant.seconds, seconds_per_day);
  // Flooring keeps this within 0 to 86,399 even before 1970: -1 second becomes day -1 and 86,399,
  // printed as 1969-12-31T23:59:59.
  const auto in_day = instant.seconds - days * seconds_per_day;
  const auto date = civil_from_days(days);
  std::string out = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", date.year, date.month, date.day, in_day / 3600,
                                in_day / 60 % 60, in_day % 60);
  const auto nanos = instant.nanos;
  if (nanos != 0) {
    // The zero padding carries the value: 5,000,000 nanoseconds must print as .005, not .5.
    // 1,500,000 needs six digits and gives .001500.
    if (nanos % 1'000'000 == 0) {
      out += fmt::format(".{:03}", nanos / 1'000'000);
    } else if (nanos % 1'000 == 0) {
      out += fmt::format(".{:06}", nanos / 1'000);
    } else {
      out += fmt::format(".{:09}", nanos);
    }
  }
  out += "+00:00";
  return out;
}

std::optional<Instant> parse_instant(std::string_view text) {
  std::size_t pos = 0;
  // Takes exactly `count` digits, unlike Scanner, so a one-digit month is refused here. It shares
  // `pos` with `literal`, so the calls below must follow the order of the text.
  auto digits = [&](int count) -> std::optional<int> {
    int value = 0;
    for (int i = 0; i < count; ++i, ++pos) {
      if (pos >= text.size() || text[pos] < '0' || text[pos] > '9') return std::nullopt;
      value = value * 10 + (text[pos] - '0');
    }
    return value;
  };
  auto literal = [&](std::string_view allowed) {
    if (pos >= text.size() || allowed.find(text[pos]) == std::string_view::npos) return false;
    ++pos;
    return true;
  };
  auto year = digits(4);
  if (!year || !literal("-")) return std::nullopt;
  auto month = digits(2);
  if (!month || !literal("-")) return std::nullopt;
  auto day = digits(2);
  if (!day || !literal("Tt ")) return std::nullopt;
  auto hour = digits(2);
  if (!hour || !literal(":")) return std::nullopt;
  auto minute = digits(2);
  if (!minute || !literal(":")) return std::nullopt;
  auto second = digits(2);
  if (!second) return std::nullopt;
  std::uint32_t nanos = 0;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    int count = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      // Digits beyond nanoseconds are read and dropped.
      if (count < 9) nanos = nanos * 10 + static_cast<std::uint32_t>(text[pos] - '0');
      ++count;
      ++pos;
    }
    if (count == 0) return std::nullopt;
    // Scales a short fraction up to nanoseconds: ".25" is read as 25 with two digits, and seven
    // multiplications make it 250,000,000.
    for (int i = count; i < 9; ++i) nanos *= 10;
  }
  std::int64_t offset = 0;
  if (literal("Zz")) {
    offset = 0;
  } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    const int sign = text[pos] == '-' ? -1 : 1;
    ++pos;
    auto offset_hours = digits(2);
    if (!offset_hours || !literal(":")) return std::nullopt;
    auto offset_minutes = digits(2);
    if (!offset_minutes || *offset_hours > 23 || *offset_minutes > 59) return std::nullopt;
    offset = sign * (*offset_hours * 3600 + *offset_minutes * 60);
  } else {
    return std::nullopt;
  }
  if (pos != text.size()) return std::nullopt;
  // This has to come before days_from_civil, which relies on a real date.
  if (!is_real_day(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day)) || *hour > 23 ||
      *minute > 59 || *second > 59) {
    return std::nullopt;
  }
  const auto days = days_from_civil({*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day)});
  // The written offset says how far the reading is ahead of UTC, so it is subtracted: 09:30 at
  // +02:00 is the same instant as 07:30Z. The original offset is not kept.
  return Instant{days * seconds_per_day + *hour * 3600 + *minute * 60 + *second - offset, nanos};
}

}  // namespace plumea_lib::reminders
