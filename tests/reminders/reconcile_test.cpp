/*
 * Feeds stored records, incoming items and a fixed instant to `reconcile_sync_items` and
 * `reconcile_startup_records`, then checks the records and notices they return. In a sync each
 * item takes a stored record with its id out of a pool or stands for a new one; what remains in
 * the pool follows the items' records, and its scheduled entries are cancelled. The startup pass
 * has no items and only looks at which scheduled records are due. No store file or worker takes
 * part, so each outcome depends on the arguments, the local zone and, for warnings, the log sink.
 */
#include "reminders/reconcile.hpp"

#include <gtest/gtest.h>

#include "helpers.hpp"

namespace plumea_lib::reminders {
namespace {

using State = ReminderDeliveryState;
using testing::at;
using testing::LogCapture;
using testing::make_item;
using testing::make_record;
using testing::ScopedZone;

// Everything below runs in UTC so due instants are easy to read; the zones have their
// own tests.
class Reconcile : public ::testing::Test {
 protected:
  // Item dates and times are read in the local zone. With UTC, 2030-01-02 at 09:00 becomes the
  // trigger 2030-01-02T09:00:00+00:00 without a shift.
  ScopedZone m_zone{"UTC"};
  // Half a second past noon, so 12:00:00 already lies behind and 12:00:01 still lies ahead. This
  // catches a comparison that drops fractions of a second.
  const Instant m_now = at("2030-01-01T12:00:00.500+00:00");
};

// Reduces records to their ids, so an assertion can show order and duplicates at once.
std::vector<std::string> ids(const std::vector<TaskReminderRecord>& records) {
  std::vector<std::string> out;
  for (const auto& r : records) out.push_back(r.id);
  return out;
}

// With no items the whole pool is left over. Only the scheduled record changes state; delivered
// and dismissed ones keep their history, and cancelling is never announced.
TEST_F(Reconcile, NoItemsCancelsOnlyScheduledRecords) {
  auto outcome = reconcile_sync_items({make_record("l", "1", State::scheduled), make_record("l", "2", State::delivered),
                                       make_record("l", "3", State::dismissed), make_record("l", "4", State::cancelled)},
                                      {}, m_now);
  std::vector<State> states;
  for (const auto& r : outcome.records) states.push_back(r.state);
  EXPECT_EQ(states, (std::vector<State>{State::cancelled, State::delivered, State::dismissed, State::cancelled}));
  EXPECT_TRUE(outcome.notices.empty());
}

// Each case starts without stored records, so the due instant alone decides between a scheduled
// record and an immediate overdue notice.
TEST_F(Reconcile, NewItemIsScheduledOrAnOverdueNoticeByItsDueInstant) {
  struct Case {
    const char* name;
    std::string date, time;
    bool overdue;
  };
  // The last case has an empty time, which counts as 12:00 when the trigger is worked out, while
  // the record keeps the empty text.
  for (const auto& c : {Case{"tomorrow", "2030-01-02", "09:00", false}, Case{"half_a_second_ahead", "2030-01-01", "12:00:01", false},
                        Case{"exactly_now_is_due", "2030-01-01", "12:00:00", true},
                        Case{"last_week", "2029-12-25", "", true}}) {
    SCOPED_TRACE(c.name);
    // Equality needs a clock on the whole second: against the fixture's 12:00:00.500 the 12:00:00
    // item would be half a second late and the boundary would go untested.
    const Instant now = std::string(c.name) == "exactly_now_is_due" ? at("2030-01-01T12:00:00+00:00") : m_now;
    auto outcome = reconcile_sync_items({}, {make_item("l", "t", c.date, c.time)}, now);
    ASSERT_EQ(outcome.records.size(), 1u);
    const auto& r = outcome.records[0];
    EXPECT_EQ(r.id, "l:t");
    EXPECT_EQ(r.date, c.date);
    EXPECT_EQ(r.time, c.time);
    EXPECT_FALSE(r.dismissed_at);
    if (c.overdue) {
      EXPECT_EQ(r.state, State::delivered);
      EXPECT_TRUE(r.is_overdue_notice);
      // The delivery time is the instant of the sync, not the instant the reminder was due.
      EXPECT_EQ(r.delivered_at, format_instant(now));
      ASSERT_EQ(outcome.notices.size(), 1u);
      // The notice is a full copy of the record after its change, so it already carries the
      // delivered state and the overdue flag.
      EXPECT_EQ(outcome.notices[0], r);
    } else {
      EXPECT_EQ(r.state, State::scheduled);
      EXPECT_FALSE(r.is_overdue_notice);
      EXPECT_FALSE(r.delivered_at);
      EXPECT_TRUE(outcome.notices.empty());
    }
  }
}

// A match on id, date and time keeps the stored record. A dismissed reminder thus does not come
// back on the next sync, and a delivered one is not announced again.
TEST_F(Reconcile, SameDateAndTimeKeepsTheRecordInEveryStateWithFreshTitles) {
  for (State state : {State::scheduled, State::delivered, State::dismissed, State::cancelled}) {
    SCOPED_TRACE(state_name(state));
    // Due an hour ago: a kept scheduled record stays scheduled, for the worker to deliver.
    auto stored = make_record("l", "t", state, "2030-01-01T11:00:00+00:00");
    stored.date = "2030-01-01";
    stored.time = "11:00";
    auto item = make_item("l", "t", "2030-01-01", "11:00");
    item.task_title = "new task title";
    item.list_title = "new list title";
    auto outcome = reconcile_sync_items({stored}, {item}, m_now);
    // Starting from a copy of the stored record makes the comparison cover every field: nothing
    // but the two titles may differ, including the trigger and the delivery and dismissal times.
    auto expected = stored;
    expected.task_title = "new task title";
    expected.list_title = "new list title";
    ASSERT_EQ(outcome.records.size(), 1u);
    EXPECT_EQ(outcome.records[0], expected);
    EXPECT_TRUE(outcome.notices.empty());
  }
}

TEST_F(Reconcile, OtherDateOrTimeTextReplacesTheRecordWhateverItsState) {
  // The stored trigger is the builder's default in 2099, so the 2030 trigger expected below proves
  // that the record was built anew and not just reset to scheduled.
  auto dismissed = make_record("l", "t", State::dismissed);
  dismissed.date = "2030-01-02";
  dismissed.time = "09:00";
  // A leading blank makes another text, though the due instant is the same.
  auto outcome = reconcile_sync_items({dismissed}, {make_item("l", "t", "2030-01-02", " 09:00")}, m_now);
  ASSERT_EQ(outcome.records.size(), 1u);
  const auto& r = outcome.records[0];
  EXPECT_EQ(r.state, State::scheduled);
  EXPECT_EQ(r.time, " 09:00");
  EXPECT_EQ(r.trigger_at_utc, "2030-01-02T09:00:00+00:00");
  EXPECT_FALSE(r.dismissed_at);
  EXPECT_FALSE(r.delivered_at);
}

TEST_F(Reconcile, CheckedOrDisabledCancelsOnlyScheduledAndKeepsOldTitles) {
  // The pairs are checked with the reminder on, and unchecked with it off; either condition alone
  // is enough to cancel.
  for (auto [checked, enabled] : {std::pair{true, true}, std::pair{false, false}}) {
    for (State state : {State::scheduled, State::delivered}) {
      // Date and time equal the builder's defaults, so the flags are the only reason for a change.
      auto item = make_item("l", "t", "2030-01-01", "12:00", checked, enabled);
      item.task_title = "ignored";
      auto outcome = reconcile_sync_items({make_record("l", "t", state)}, {item}, m_now);
      ASSERT_EQ(outcome.records.size(), 1u);
      EXPECT_EQ(outcome.records[0].state, state == State::scheduled ? State::cancelled : State::delivered);
      // The item's new title is not taken over, unlike for an active item with the same date and
      // time.
      EXPECT_EQ(outcome.records[0].task_title, "Task t");
    }
  }
  // Without a stored record there is nothing to cancel, and no cancelled record is created in its
  // place.
  auto none = reconcile_sync_items({}, {make_item("l", "t", "2030-01-01", "12:00", true)}, m_now);
  EXPECT_TRUE(none.records.empty());
}

// An item whose trigger cannot be computed still claims its stored record. If the record stayed in
// the pool, it would be cancelled as a leftover and a typing slip would lose the reminder.
TEST_F(Reconcile, UnreadableDateKeepsTheStoredRecordUntouchedAndWarns) {
  LogCapture log;
  auto item = make_item("l", "t", "2030-02-30", "09:00");
  item.task_title = "ignored";
  auto kept = reconcile_sync_items({make_record("l", "t", State::scheduled)}, {item}, m_now);
  ASSERT_EQ(kept.records.size(), 1u);
  EXPECT_EQ(kept.records[0], make_record("l", "t", State::scheduled));
  // The same failure without a stored record yields nothing at all, only the warning. Here the
  // hour 25 is at fault instead of the date.
  auto dropped = reconcile_sync_items({}, {make_item("l", "u", "2030-01-01", "25:00")}, m_now);
  EXPECT_TRUE(dropped.records.empty());

  const auto entries = log.entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].target, "plumea_lib::reminders::reconcile");
  EXPECT_EQ(entries[0].message,
            "Skipping invalid reminder trigger for task t: Invalid date '2030-02-30': input is out of range");
  EXPECT_EQ(entries[1].message,
            "Skipping invalid reminder trigger for task u: Invalid time format '25:00', expected HH:mm");
}

// Taking a record moves the pool's last one into the gap instead of shifting the rest. For the
// first run: A B C D, take B: A D C, take A: C D, so C and D follow the two items. Changing the
// way records are removed would change the order of the result.
TEST_F(Reconcile, TakenRecordsAreReplacedByThePoolsLastAndLeftoversFollowInPoolOrder) {
  std::vector<TaskReminderRecord> stored;
  for (const char* task : {"A", "B", "C", "D"}) stored.push_back(make_record("l", task, State::scheduled));
  auto outcome = reconcile_sync_items(
      stored, {make_item("l", "B", "2030-01-01", "12:00"), make_item("l", "A", "2030-01-01", "12:00")}, m_now);
  EXPECT_EQ(ids(outcome.records), (std::vector<std::string>{"l:B", "l:A", "l:C", "l:D"}));
  EXPECT_EQ(outcome.records[2].state, State::cancelled);

  // A longer run, to follow the moves across several takes: items take E, A, D.
  stored.clear();
  for (const char* task : {"A", "B", "C", "D", "E", "F"}) stored.push_back(make_record("l", task, State::scheduled));
  outcome = reconcile_sync_items(stored,
                                 {make_item("l", "E", "2030-01-01", "12:00"), make_item("l", "A", "2030-01-01", "12:00"),
                                  make_item("l", "D", "2030-01-01", "12:00")},
                                 m_now);
  // Pool A B C D E F -> take E: A B C D F -> take A: F B C D -> take D: F B C.
  EXPECT_EQ(ids(outcome.records), (std::vector<std::string>{"l:E", "l:A", "l:D", "l:F", "l:B", "l:C"}));
}

// A stored record can be taken only once. The first item keeps it, and the second finds the pool
// empty and gets a new record with the same id, due at 12:00 because its time is empty.
TEST_F(Reconcile, TwoItemsWithOneIdMakeTwoRecords) {
  auto outcome = reconcile_sync_items({make_record("l", "t", State::scheduled)},
                                      {make_item("l", "t", "2030-01-01", "12:00"), make_item("l", "t", "2030-01-03", "")},
                                      m_now);
  ASSERT_EQ(outcome.records.size(), 2u);
  EXPECT_EQ(outcome.records[0], make_record("l", "t", State::scheduled));
  EXPECT_EQ(outcome.records[1].id, "l:t");
  EXPECT_EQ(outcome.records[1].trigger_at_utc, "2030-01-03T12:00:00+00:00");
}

// The two records differ in state to show which was taken: the delivered one stands first and
// stays delivered, while the scheduled duplicate is left over and gets cancelled.
TEST_F(Reconcile, DuplicateStoredIdsAreTakenFirstFirst) {
  auto first = make_record("l", "t", State::delivered);
  auto second = make_record("l", "t", State::scheduled);
  auto outcome = reconcile_sync_items({first, make_record("l", "x", State::scheduled), second},
                                      {make_item("l", "t", "2030-01-01", "12:00")}, m_now);
  // The first takes the item; the pool's last (the second l:t) moves into its place.
  ASSERT_EQ(outcome.records.size(), 3u);
  EXPECT_EQ(outcome.records[0].state, State::delivered);
  EXPECT_EQ(ids(outcome.records), (std::vector<std::string>{"l:t", "l:t", "l:x"}));
  EXPECT_EQ(outcome.records[1].state, State::cancelled);
}

// Startup keeps all records in their order and changes only the due ones, so reminders missed
// while the application was not running are announced once.
TEST_F(Reconcile, StartupTurnsOnlyDueScheduledRecordsIntoNotices) {
  auto due = make_record("l", "due", State::scheduled, "2030-01-01T11:59:00Z");
  auto later = make_record("l", "later", State::scheduled, "2030-01-01T14:00:00+02:00");  // 12:00 UTC: due
  auto future = make_record("l", "future", State::scheduled, "2030-01-01T12:00:01+00:00");
  // A trigger that cannot be parsed is neither due nor an error: the record passes through
  // unchanged.
  auto unreadable = make_record("l", "bad", State::scheduled, "tomorrow");
  // Its trigger is long past, but it was already delivered and must not give a second notice.
  auto delivered = make_record("l", "old", State::delivered, "2029-12-31T12:00:00+00:00");
  // This odd text shows that delivery at startup leaves the dismissal field alone.
  due.dismissed_at = "kept";
  auto outcome = reconcile_startup_records({due, later, future, unreadable, delivered}, m_now);

  ASSERT_EQ(outcome.records.size(), 5u);
  EXPECT_EQ(ids(outcome.notices), (std::vector<std::string>{"l:due", "l:later"}));
  for (std::size_t i : {0u, 1u}) {
    EXPECT_EQ(outcome.records[i].state, State::delivered);
    EXPECT_TRUE(outcome.records[i].is_overdue_notice);
    EXPECT_EQ(outcome.records[i].delivered_at, "2030-01-01T12:00:00.500+00:00");
    EXPECT_EQ(outcome.notices[i], outcome.records[i]);
  }
  EXPECT_EQ(outcome.records[0].dismissed_at, "kept");
  EXPECT_EQ(outcome.records[2], future);
  EXPECT_EQ(outcome.records[3], unreadable);
  EXPECT_EQ(outcome.records[4], delivered);
}

}  // namespace
}  // namespace plumea_lib::reminders
