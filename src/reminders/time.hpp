#pragma once
// Due instants: a task's list date and time of day, read as wall-clock time in the
// computer's local time zone (POSIX `localtime_r`, so `TZ` is honoured), and the RFC 3339
// text in which the subsystem stores every instant.

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "lib/result.hpp"

namespace plumea_lib::reminders {

// An absolute instant: seconds since the Unix epoch and the nanoseconds within that second.
struct Instant {
  std::int64_t seconds = 0;
  std::uint32_t nanos = 0;  // 0 to 999,999,999
  auto operator<=>(const Instant&) const = default;
};

using Clock = std::function<Instant()>;

// The system's real-time clock.
Instant system_now();

// An instant is due when it is at or before `now`.
inline bool is_due(Instant when, Instant now) { return when <= now; }

// Re-reads the local time zone (the `TZ` variable or the system's setting).
void refresh_local_zone();

// The date ("YYYY-MM-DD") and time ("HH:mm" or "HH:mm:ss"; empty or blank means 12:00)
// as local wall-clock time. A time skipped by a clock change moves one hour later; a
// time that occurs twice takes the earlier instant; still skipped one hour later, the
// answer is the clock's current instant.
Result<Instant> parse_due_instant(std::string_view date, std::string_view time, const Clock& clock = system_now);

// "2025-06-01T07:30:00+00:00", with ".fff", ".ffffff" or ".fffffffff" before the offset
// when the instant has a fraction (the fewest digits that hold it).
std::string format_instant(Instant instant);

// Any RFC 3339 date-time, with any offset ("Z" included); nothing when it does not read.
std::optional<Instant> parse_instant(std::string_view text);

}  // namespace plumea_lib::reminders
