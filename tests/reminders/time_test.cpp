/*
 * Checks the conversions between local date and time texts, absolute instants and their written
 * form. parse_due_instant reads a wall-clock date and time in the current zone, so those tests set
 * a ScopedZone first and then compare the formatted UTC result or the error. The remaining tests
 * cover format_instant and parse_instant, which do not depend on a zone set here.
 */
#include "reminders/time.hpp"

#include <gtest/gtest.h>

#include "helpers.hpp"

namespace plumea_lib::reminders {
namespace {

using testing::ScopedZone;

struct DueCase {
  const char* name;
  const char* zone;
  std::string date;
  std::string time;
  std::string expected;  // the instant text, or the whole error message
};
// Names the case in test listings (gtest would print its bytes).
void PrintTo(const DueCase& c, std::ostream* os) { *os << c.name; }

class DueInstants : public ::testing::TestWithParam<DueCase> {};

// Success and failure are both reduced to text, so one comparison serves both, and an unexpected
// error shows its message in the failure output. The zone has to be set before the parse, since
// the same texts give different instants elsewhere.
TEST_P(DueInstants, ReadsLocalWallClockTime) {
  const auto& c = GetParam();
  ScopedZone zone(c.zone);
  auto due = parse_due_instant(c.date, c.time);
  ASSERT_EQ(due ? format_instant(*due) : due.error(), c.expected);
}

// Berlin is two hours ahead of UTC in summer, so 09:30 becomes 07:30, and one hour ahead in
// winter, giving 08:30. On 2025-03-30 the time 02:30 is skipped there, so it is read as 03:30,
// which is 01:30 UTC. On 2025-10-26 it occurs twice, at 00:30 and 01:30 UTC, and the earlier one
// is taken. Errors quote the input untrimmed, and a bad date is reported before a bad time.
INSTANTIATE_TEST_SUITE_P(
    Cases, DueInstants,
    ::testing::Values(
        DueCase{"berlin_summer", "Europe/Berlin", "2025-06-01", "09:30", "2025-06-01T07:30:00+00:00"},
        DueCase{"berlin_seconds_count", "Europe/Berlin", "2025-06-01", "09:30:45", "2025-06-01T07:30:45+00:00"},
        DueCase{"berlin_winter", "Europe/Berlin", "2025-01-15", "09:30", "2025-01-15T08:30:00+00:00"},
        DueCase{"empty_time_is_noon", "Europe/Berlin", "2025-06-01", "", "2025-06-01T10:00:00+00:00"},
        DueCase{"blank_time_is_noon", "Europe/Berlin", "2025-06-01", " \t ", "2025-06-01T10:00:00+00:00"},
        DueCase{"blanks_around_both", "Europe/Berlin", " 2025-06-01\n", "\u00a009:30\u3000", "2025-06-01T07:30:00+00:00"},
        DueCase{"berlin_gap_moves_an_hour", "Europe/Berlin", "2025-03-30", "02:30", "2025-03-30T01:30:00+00:00"},
        DueCase{"berlin_overlap_takes_earlier", "Europe/Berlin", "2025-10-26", "02:30", "2025-10-26T00:30:00+00:00"},
        DueCase{"new_york_gap", "America/New_York", "2025-03-09", "02:30", "2025-03-09T07:30:00+00:00"},
        DueCase{"new_york_overlap", "America/New_York", "2025-11-02", "01:30", "2025-11-02T05:30:00+00:00"},
        DueCase{"new_york_winter", "America/New_York", "2025-01-15", "08:00", "2025-01-15T13:00:00+00:00"},
        DueCase{"utc_leap_day", "UTC", "2024-02-29", "23:59:59", "2024-02-29T23:59:59+00:00"},
        DueCase{"one_digit_fields", "UTC", "2025-6-1", "9:05", "2025-06-01T09:05:00+00:00"},
        DueCase{"not_a_leap_year", "UTC", "2025-02-29", "09:30", "Invalid date '2025-02-29': input is out of range"},
        DueCase{"date_then_letter", "UTC", "2025-06-01 x", "09:30", "Invalid date '2025-06-01 x': trailing input"},
        DueCase{"date_not_a_date", "UTC", "June 1", "09:30", "Invalid date 'June 1': input contains invalid characters"},
        DueCase{"date_cut_short", "UTC", "2025-06", "09:30", "Invalid date '2025-06': premature end of input"},
        DueCase{"both_bad_names_the_date", "UTC", "2025-13-01", "25:00", "Invalid date '2025-13-01': input is out of range"},
        DueCase{"hour_24", "UTC", "2025-06-01", "24:00", "Invalid time format '24:00', expected HH:mm"},
        DueCase{"dot_separator", "UTC", "2025-06-01", "9.30", "Invalid time format '9.30', expected HH:mm"},
        DueCase{"twelve_hour_clock", "UTC", "2025-06-01", "09:30 PM", "Invalid time format '09:30 PM', expected HH:mm"},
        DueCase{"quoted_untrimmed", "UTC", "2025-06-01", " 24:00 ", "Invalid time format ' 24:00 ', expected HH:mm"}),
    [](const auto& info) { return std::string(info.param.name); });

// The jump is two hours wide, so moving 01:30 on by one hour gives 02:30, which is skipped as
// well. The result is then the clock's instant.
TEST(DueInstants, SkippedEvenAnHourLaterIsTheCurrentInstant) {
  // Antarctica/Troll jumps from 01:00 to 03:00 on the last Sunday of March.
  ScopedZone zone("Antarctica/Troll");
  // This is 02:00:00.123 UTC on the same day. The fraction shows that the clock value comes back
  // unrounded.
  const Instant now{1'743'300'000, 123'000'000};
  auto due = parse_due_instant("2025-03-30", "01:30", testing::fixed_clock(now));
  ASSERT_TRUE(due) << due.error();
  EXPECT_EQ(*due, now);
  // 03:30 exists after the jump, at two hours ahead of UTC, so the result is 01:30 UTC and the
  // fixed clock plays no part.
  auto after_jump = parse_due_instant("2025-03-30", "03:30", testing::fixed_clock(now));
  ASSERT_TRUE(after_jump);
  EXPECT_EQ(format_instant(*after_jump), "2025-03-30T01:30:00+00:00");
}

// The fraction uses the shortest of the three lengths that loses nothing: 120'500'000 ns needs six
// digits, `.120500`, while 1 ns needs all nine. Each text is also read back to the same instant.
TEST(InstantText, FractionHasThreeSixOrNineDigitsOnlyWhenPresent) {
  const std::vector<std::pair<std::uint32_t, std::string>> cases = {
      {0, "2025-06-01T07:30:00+00:00"},
      {250'000'000, "2025-06-01T07:30:00.250+00:00"},
      {1'000, "2025-06-01T07:30:00.000001+00:00"},
      {120'500'000, "2025-06-01T07:30:00.120500+00:00"},
      {1, "2025-06-01T07:30:00.000000001+00:00"}};
  const auto base = testing::at("2025-06-01T07:30:00+00:00").seconds;
  for (const auto& [nanos, text] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(format_instant({base, nanos}), text);
    EXPECT_EQ(parse_instant(text), (Instant{base, nanos}));
  }
  // Seconds before 1970 are negative, and -1 must land on the last second of the previous day.
  EXPECT_EQ(format_instant({-1, 0}), "1969-12-31T23:59:59+00:00");
}

TEST(InstantText, ReadsAnyOffsetAsTheSameAbsoluteInstant) {
  const auto expected = testing::at("2025-06-01T07:30:00+00:00");
  for (const char* text : {"2025-06-01T07:30:00Z", "2025-06-01T09:30:00+02:00", "2025-06-01t02:00:00-05:30",
                           "2025-06-01T07:30:00z", "2025-06-01 07:30:00.000+00:00"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(parse_instant(text), expected);
  }
  // An offset is required and needs its colon. Hour 24, a trailing space and a dot without digits
  // are refused too.
  for (const char* text : {"", "2025-06-01T07:30:00", "2025-06-01", "2025-02-29T07:30:00Z", "2025-06-01T24:00:00Z",
                           "2025-06-01T07:30:00+0200", "2025-06-01T07:30:00Z ", "soon", "2025-06-01T07:30:00.Z"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parse_instant(text));
  }
}

}  // namespace
}  // namespace plumea_lib::reminders
