/*
 * Exercises the reminder engine directly: opening, syncing, reading and dismissing records, its
 * handling of failed saves and failed tasks, and its worker. Records live both in the engine's
 * memory and in the workspace's store file, and many tests compare the two to show which one
 * answered. Time comes from a clock function handed to the engine, so due and overdue are decided
 * without waiting. Delivery has two steps, marking and saving the record and then posting the
 * notification and event; the worker tests check the steps apart and together.
 */
#include "reminders/engine.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>

#include <mutex>
#include <thread>

#include "helpers.hpp"
#include "reminders/store.hpp"

namespace plumea_lib::reminders {
namespace {

using State = ReminderDeliveryState;
using testing::at;
using testing::fixed_clock;
using testing::LogCapture;
using testing::make_item;
using testing::make_record;
using testing::read_file;
using testing::RecordingApp;
using testing::ScopedZone;
using testing::TempDir;
using testing::write_file;

// Also the exact text the engine must write for this instant: an offset of +00:00, not Z, and
// three digits for the quarter second. Whole seconds carry no fraction and microseconds take six
// digits, as later tests show.
constexpr auto now_text = "2030-01-01T12:00:00.250+00:00";

// Gives each test a fresh engine, application and folder under a fixed clock in UTC. The engine
// starts with no workspace open, so a prepared store takes effect only once `set_workspace` or a
// sync names its root.
class Engine : public ::testing::Test {
 protected:
  // A failed assertion here only leaves this helper; the test that called it runs on, marked as
  // failed.
  void store(const TempDir& workspace, ReminderStoreData data) {
    ASSERT_TRUE(save_store(workspace.path(), data));
  }
  // Reads the file afresh, so it shows what was saved and not what the engine holds in memory.
  ReminderStoreData on_disk(const TempDir& workspace) { return load_store(workspace.path()); }

  ScopedZone m_zone{"UTC"};
  ReminderEngine m_engine{fixed_clock(at(now_text))};
  RecordingApp m_app;
  TempDir m_workspace;
};

TEST_F(Engine, OpeningAWorkspaceWithoutStoreWritesAnEmptyVersionZeroStore) {
  auto records = m_engine.set_workspace(m_app, m_workspace.path());
  ASSERT_TRUE(records);
  EXPECT_TRUE(records->empty());
  // The bytes are pinned: two spaces of indent and no newline at the end.
  EXPECT_EQ(read_file(m_workspace.store()), "{\n  \"version\": 0,\n  \"reminders\": []\n}");
}

// The version found is not kept: a store saved with 1 is rewritten with 0 on opening, its records
// unchanged. A record already delivered gives no new notice.
TEST_F(Engine, OpeningWritesTheStoreBackWithVersionZero) {
  store(m_workspace, {1, {make_record("l", "t", State::delivered)}});
  ASSERT_TRUE(m_engine.set_workspace(m_app, m_workspace.path()));
  EXPECT_EQ(on_disk(m_workspace), (ReminderStoreData{0, {make_record("l", "t", State::delivered)}}));
  EXPECT_TRUE(m_app.notices().empty());
}

// The first record was due an hour before the clock, the second is not due yet. Opening must
// change just three fields of the missed one, both in the reply and on disk, and post one notice
// and one event for it.
TEST_F(Engine, OpeningTurnsAMissedReminderIntoOneOverdueNoticeAndEvent) {
  auto missed = make_record("l", "t", State::scheduled, "2030-01-01T11:00:00+00:00");
  missed.date = "2030-01-01";
  missed.time = "11:00";
  store(m_workspace, {0, {missed, make_record("l", "later", State::scheduled)}});

  auto records = m_engine.set_workspace(m_app, m_workspace.path());
  ASSERT_TRUE(records);
  auto expected = missed;
  expected.state = State::delivered;
  // The delivery time is the moment of opening, not the time the reminder was due.
  expected.delivered_at = now_text;
  expected.is_overdue_notice = true;
  EXPECT_EQ(records->at(0), expected);
  EXPECT_EQ(on_disk(m_workspace).reminders.at(0), expected);
  EXPECT_EQ(m_app.notices(),
            (std::vector<RecordingApp::Notice>{{"Overdue: Task t", "Task in 'List l' was due on 2030-01-01 at 11:00"}}));
  const auto events = m_app.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "plumea://reminder-delivered");
  EXPECT_EQ(events[0].payload, to_json(expected));

  // Opened again: nothing is overdue any more.
  ASSERT_TRUE(m_engine.set_workspace(m_app, m_workspace.path()));
  EXPECT_EQ(m_app.notices().size(), 1u);
}

// The milk item fell due the evening before the fixed clock and is delivered at once. The other,
// in June with an empty time, is only scheduled. The reply follows the order of the items, and the
// file must hold the same records.
TEST_F(Engine, SyncNotifiesEachNewOverdueItemAndSaves) {
  ASSERT_TRUE(m_engine.set_workspace(m_app, m_workspace.path()));
  auto item = make_item("groceries", "milk", "2029-12-31", "18:30");
  item.task_title = "Buy milk";
  item.list_title = "Groceries";
  auto records = m_engine.sync_reminders(m_app, m_workspace.path(), {item, make_item("l", "f", "2030-06-01", "")});
  ASSERT_TRUE(records);
  ASSERT_EQ(records->size(), 2u);
  EXPECT_EQ(records->at(0).state, State::delivered);
  EXPECT_EQ(records->at(1).state, State::scheduled);
  EXPECT_EQ(on_disk(m_workspace).reminders, *records);
  EXPECT_EQ(m_app.notices(),
            (std::vector<RecordingApp::Notice>{{"Overdue: Buy milk", "Task in 'Groceries' was due on 2029-12-31 at 18:30"}}));
  ASSERT_EQ(m_app.events().size(), 1u);
  EXPECT_EQ(m_app.events()[0].payload, to_json(records->at(0)));
}

TEST_F(Engine, RecordsComeFromMemoryForTheOwnRootAndFromTheFileOtherwise) {
  ASSERT_TRUE(m_engine.set_workspace(m_app, m_workspace.path()));
  // The saves now fail (a folder stands where the store's temporary file goes)...
  std::filesystem::create_directory(m_workspace.sidecar() / "reminders.tmp");
  auto synced = m_engine.sync_reminders(m_app, m_workspace.path(), {make_item("l", "t", "2030-06-01", "")});
  // A failed save does not fail the sync.
  ASSERT_TRUE(synced);
  // ...but the own root answers from memory, trailing slash or not.
  EXPECT_EQ(m_engine.get_records(m_workspace.path()), *synced);
  // Appending an empty name adds the trailing slash.
  EXPECT_EQ(m_engine.get_records(m_workspace.path() / ""), *synced);
  // The file still holds the empty store written on opening.
  EXPECT_TRUE(on_disk(m_workspace).reminders.empty());

  TempDir other;
  store(other, {5, {make_record("o", "1", State::cancelled)}});
  EXPECT_EQ(m_engine.get_records(other.path()), (std::vector{make_record("o", "1", State::cancelled)}));
  // Reading another root must not replace the open workspace.
  EXPECT_EQ(m_engine.get_records(m_workspace.path()), *synced);

  m_engine.clear_workspace();
  // With nothing open, the same root is read from its file, which never received the synced
  // record.
  EXPECT_EQ(m_engine.get_records(m_workspace.path()), std::vector<TaskReminderRecord>{});
}

// Two records share the id `l:t`. The first is dismissed although it was cancelled, and the
// scheduled one behind it is untouched, so the search stops at the first match and does not look
// at the state.
TEST_F(Engine, DismissMarksOnlyTheFirstRecordWithTheIdWhateverItsState) {
  store(m_workspace, {0, {make_record("l", "t", State::cancelled), make_record("l", "t", State::scheduled),
                          make_record("l", "s", State::scheduled)}});
  ASSERT_TRUE(m_engine.set_workspace(m_app, m_workspace.path()));
  ASSERT_TRUE(m_engine.dismiss_reminder(m_workspace.path(), "l:t"));
  ASSERT_TRUE(m_engine.dismiss_reminder(m_workspace.path(), "l:s"));
  const auto records = on_disk(m_workspace).reminders;
  EXPECT_EQ(records[0].state, State::dismissed);
  EXPECT_EQ(records[0].dismissed_at, now_text);
  EXPECT_FALSE(records[0].delivered_at);
  EXPECT_EQ(records[1].state, State::scheduled);
  EXPECT_EQ(records[2].state, State::dismissed);
  EXPECT_TRUE(m_app.notices().empty());
  EXPECT_TRUE(m_app.events().empty());

  // The worker never delivers a dismissed reminder.
  EXPECT_TRUE(m_engine.deliver_due(at("2100-01-01T00:00:00Z")).size() == 1u);  // only the scheduled l:t
  // An empty id, an unknown task and a different case: ids match only as a whole and exactly.
  for (const char* id : {"", "l:x", "L:T"}) {
    auto missing = m_engine.dismiss_reminder(m_workspace.path(), id);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), fmt::format("Reminder '{}' not found", id));
  }
}

// Dismissing a record again succeeds and replaces the earlier dismissal time, while the time of
// its delivery is kept.
TEST(EngineClock, DismissingTwiceMovesTheInstant) {
  ScopedZone zone("UTC");
  TempDir workspace;
  RecordingApp app;
  Instant now = at("2030-01-01T00:00:00Z");
  // The clock reads the test's variable by reference, so assigning to `now` moves the engine's
  // time; `now` is declared first and outlives the engine.
  ReminderEngine engine([&now] { return now; });
  ASSERT_TRUE(save_store(workspace.path(), {0, {make_record("l", "t", State::delivered)}}));
  ASSERT_TRUE(engine.set_workspace(app, workspace.path()));
  ASSERT_TRUE(engine.dismiss_reminder(workspace.path(), "l:t"));
  now = at("2030-01-02T00:00:00.000001Z");
  ASSERT_TRUE(engine.dismiss_reminder(workspace.path(), "l:t"));
  const auto record = load_store(workspace.path()).reminders.at(0);
  EXPECT_EQ(record.dismissed_at, "2030-01-02T00:00:00.000001+00:00");
  EXPECT_EQ(record.delivered_at, make_record("l", "t", State::delivered).delivered_at);
}

// The sync itself must succeed too: a notice that cannot be shown costs one log entry, made of a
// fixed prefix and the sender's error.
TEST_F(Engine, AFailingNotificationIsLoggedAndTheEventStillGoesOut) {
  m_app.fail_notifications();
  LogCapture log;
  ASSERT_TRUE(m_engine.sync_reminders(m_app, m_workspace.path(), {make_item("l", "t", "2029-01-01", "")}));
  ASSERT_EQ(m_app.events().size(), 1u);
  const auto entries = log.entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].target, "plumea_lib::reminders::engine");
  EXPECT_EQ(entries[0].message, "Failed to deliver native notification: the notification service is not available");
}

// An exception that leaves `with_inner` reaches the caller and also marks the engine as failed.
// From then on, operations that can return an error return the poisoned text, those that cannot do
// nothing, and the store file stays as it was.
TEST_F(Engine, APoisonedLockRefusesEveryOperationForGood) {
  store(m_workspace, {0, {make_record("l", "t", State::scheduled, "2029-01-01T00:00:00Z")}});
  ASSERT_TRUE(m_engine.set_workspace(m_app, m_workspace.path()));
  const auto before = read_file(m_workspace.store());
  EXPECT_THROW(m_engine.with_inner([](EngineInner&) { throw std::runtime_error("boom"); }), std::runtime_error);

  const std::string poisoned = "poisoned lock: another task failed inside";
  EXPECT_EQ(m_engine.get_records(m_workspace.path()).error(), poisoned);
  EXPECT_EQ(m_engine.set_workspace(m_app, m_workspace.path()).error(), poisoned);
  EXPECT_EQ(m_engine.sync_reminders(m_app, m_workspace.path(), {}).error(), poisoned);
  EXPECT_EQ(m_engine.dismiss_reminder(m_workspace.path(), "l:t").error(), poisoned);
  m_engine.clear_workspace();
  EXPECT_TRUE(m_engine.deliver_due(at("2031-01-01T00:00:00Z")).empty());
  EXPECT_EQ(read_file(m_workspace.store()), before);
  // `with_inner` itself still runs after the failure. The workspace is still set, which shows that
  // `clear_workspace` had no effect.
  m_engine.with_inner([](EngineInner& inner) { EXPECT_TRUE(inner.workspace.has_value()); });
}

// The store breaks off in the middle of a record. Its bytes must move to the `.bad` file,
// replacing an older copy there, before the empty store is written.
TEST_F(Engine, AnUnreadableStoreIsKeptAsideBeforeItIsWrittenOver) {
  write_file(m_workspace.sidecar() / "reminders.json.bad", "an older one");
  write_file(m_workspace.store(), "{\"version\": 0, \"reminders\": [ {\"id\": ");
  LogCapture log;
  ASSERT_TRUE(m_engine.set_workspace(m_app, m_workspace.path()));
  EXPECT_EQ(read_file(m_workspace.sidecar() / "reminders.json.bad"), "{\"version\": 0, \"reminders\": [ {\"id\": ");
  EXPECT_EQ(read_file(m_workspace.store()), "{\n  \"version\": 0,\n  \"reminders\": []\n}");
  const auto entries = log.entries();
  ASSERT_EQ(entries.size(), 2u);
  // The order matters: the store code reports the parse failure first, then the engine reports
  // where it kept the file.
  EXPECT_EQ(entries[0].target, "plumea_lib::reminders::store");
  EXPECT_TRUE(entries[0].message.starts_with("Failed to parse reminders.json at " + m_workspace.store().string()));
  EXPECT_EQ(entries[1].target, "plumea_lib::reminders::engine");
  EXPECT_EQ(entries[1].message, fmt::format("Kept the unreadable reminders.json at {} as {}",
                                            m_workspace.store().string(),
                                            (m_workspace.sidecar() / "reminders.json.bad").string()));

  // Kept once: later saves write the store normally.
  ASSERT_TRUE(m_engine.sync_reminders(m_app, m_workspace.path(), {make_item("l", "t", "2030-06-01", "")}));
  EXPECT_EQ(on_disk(m_workspace).reminders.size(), 1u);
  // The copy still holds the broken text, so the later save did not replace it with a good store.
  EXPECT_EQ(read_file(m_workspace.sidecar() / "reminders.json.bad"), "{\"version\": 0, \"reminders\": [ {\"id\": ");
}

// A folder with something in it stands under the `.bad` name, so the broken file cannot be moved
// there. The engine then leaves the file alone and works from memory, so the sync succeeds and its
// record can still be read.
TEST_F(Engine, AnUnreadableStoreThatCannotBeKeptIsNotWrittenOver) {
  std::filesystem::create_directories(m_workspace.sidecar() / "reminders.json.bad" / "in the way");
  write_file(m_workspace.store(), "not json");
  LogCapture log;
  ASSERT_TRUE(m_engine.sync_reminders(m_app, m_workspace.path(), {make_item("l", "t", "2030-06-01", "")}));
  EXPECT_EQ(read_file(m_workspace.store()), "not json");
  EXPECT_EQ(m_engine.get_records(m_workspace.path())->size(), 1u);
  ASSERT_FALSE(log.entries().empty());
  EXPECT_TRUE(log.entries().back().message.starts_with("Not writing over the unreadable reminders.json at "));
}

// The first sync opens the first workspace without a call to `set_workspace`. The second names a
// different root, so its reply and that root's file must hold `b:2` alone, with no trace of `a:1`.
TEST_F(Engine, SyncForAnotherRootNeverWritesTheOpenWorkspacesRecordsThere) {
  ASSERT_TRUE(m_engine.sync_reminders(m_app, m_workspace.path(), {make_item("a", "1", "2030-06-01", "")}));
  TempDir other;
  store(other, {0, {make_record("b", "2", State::scheduled)}});
  auto records = m_engine.sync_reminders(m_app, other.path(), {make_item("b", "2", "2030-01-01", "12:00")});
  ASSERT_TRUE(records);
  ASSERT_EQ(records->size(), 1u);
  EXPECT_EQ(records->at(0).id, "b:2");
  EXPECT_EQ(on_disk(other).reminders, *records);
}

// Covers the edges of being due with one record each, in a mixed store. The clock stands at 09:00,
// so opening finds nothing overdue; the later instant handed to `deliver_due` decides what is due
// and becomes the delivery time.
TEST(EngineWorker, APassDeliversDueScheduledRecordsInStoreOrderWithOneSave) {
  ScopedZone zone("UTC");
  TempDir workspace;
  RecordingApp app;
  ReminderEngine engine(fixed_clock(at("2030-01-01T09:00:00Z")));
  auto first = make_record("l", "1", State::scheduled, "2030-01-01T10:00:00+00:00");
  // 14:00 at +02:00 is 12:00 UTC, exactly the instant of the pass, so a record due at that very
  // moment counts as due.
  auto second = make_record("l", "2", State::scheduled, "2030-01-01T14:00:00+02:00");
  // One nanosecond after the pass, so still in the future.
  auto future = make_record("l", "3", State::scheduled, "2030-01-01T12:00:00.000000001Z");
  // A time that cannot be parsed is never due, and the record is saved back unchanged.
  auto unreadable = make_record("l", "4", State::scheduled, "noon");
  auto cancelled = make_record("l", "5", State::cancelled, "2020-01-01T00:00:00Z");
  auto dismissed = make_record("l", "6", State::dismissed, "2020-01-01T00:00:00Z");
  ASSERT_TRUE(save_store(workspace.path(), {0, {first, cancelled, second, future, unreadable, dismissed}}));
  ASSERT_TRUE(engine.set_workspace(app, workspace.path()));
  ASSERT_TRUE(app.notices().empty());

  // The pass saves once: the file removed here comes back with the deliveries.
  std::filesystem::remove(workspace.store());
  const auto due = engine.deliver_due(at("2030-01-01T12:00:00Z"));
  ASSERT_EQ(due.size(), 2u);
  for (auto [record, id] : {std::pair{due[0], "l:1"}, std::pair{due[1], "l:2"}}) {
    EXPECT_EQ(record.id, id);
    EXPECT_EQ(record.state, State::delivered);
    EXPECT_EQ(record.delivered_at, "2030-01-01T12:00:00+00:00");
    EXPECT_FALSE(record.is_overdue_notice);
  }
  const auto saved = load_store(workspace.path()).reminders;
  ASSERT_EQ(saved.size(), 6u);
  // Delivered records keep their places: the two come from positions 0 and 2 of the store.
  EXPECT_EQ(saved[0], due[0]);
  EXPECT_EQ(saved[2], due[1]);
  EXPECT_EQ(saved[3], future);
  EXPECT_EQ(saved[4], unreadable);
  EXPECT_EQ(saved[1], cancelled);
  EXPECT_EQ(saved[5], dismissed);

  // Nothing due: no save.
  std::filesystem::remove(workspace.store());
  EXPECT_TRUE(engine.deliver_due(at("2030-01-01T12:00:00Z")).empty());
  EXPECT_FALSE(std::filesystem::exists(workspace.store()));

  // `deliver_due` only marks and returns records; posting is this separate step, which gives the
  // notice and the event. The wording is "Reminder" here because the record is not an overdue
  // notice.
  ReminderEngine::post_notification(app, due[0]);
  EXPECT_EQ(app.notices(), (std::vector<RecordingApp::Notice>{{"Reminder: Task 1", "Task in 'List l' is due now"}}));
  EXPECT_EQ(app.events().at(0).payload, to_json(due[0]));
}

TEST(EngineWorker, TheThreadDeliversWhatFallsDueAndPostsAfterReleasingTheLock) {
  ScopedZone zone("UTC");
  TempDir workspace;
  // The worker thread is never joined: its application handle lives to the end of the run.
  static auto* app = new RecordingApp;
  // The detached worker keeps the engine, and so this clock, for the rest of the run.
  struct SettableClock {
    std::mutex mutex;
    Instant now;
  };
  auto clock = std::make_shared<SettableClock>();
  clock->now = at("2030-01-01T09:00:00Z");
  // The engine's copy of this function shares ownership of the clock, and the mutex guards the
  // time, which the worker reads while the test sets it.
  ReminderEngine engine([clock] {
    std::lock_guard lock(clock->mutex);
    return clock->now;
  });
  // Due an hour after the clock's present time, so it is scheduled and left for the worker.
  ASSERT_TRUE(engine.sync_reminders(*app, workspace.path(), {make_item("l", "t", "2030-01-01", "10:00")}));
  ASSERT_TRUE(engine.start_worker(*app, WorkerOptions{std::chrono::milliseconds(10)}));
  {
    std::lock_guard lock(clock->mutex);
    clock->now = at("2030-01-01T10:00:00Z");
  }
  // Polls for up to about five seconds and goes on as soon as the event is there.
  for (int i = 0; i < 500 && app->events().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(app->notices(), (std::vector<RecordingApp::Notice>{{"Reminder: Task t", "Task in 'List l' is due now"}}));
  // Posted outside the lock: the engine answers while the event is being handled.
  EXPECT_EQ(engine.get_records(workspace.path())->at(0).state, State::delivered);
  EXPECT_EQ(load_store(workspace.path()).reminders.at(0).delivered_at, "2030-01-01T10:00:00+00:00");
}

TEST(EngineWorker, StopEndsTheThreadAtOnceAndNoPassFollows) {
  ScopedZone zone("UTC");
  TempDir workspace;
  RecordingApp app;  // the worker is joined before this goes
  std::atomic<int> passes{0};
  // Counts clock reads, which stand in for worker passes. The counter is atomic because the
  // worker's thread raises it while the test reads it.
  ReminderEngine engine([&passes] {
    ++passes;
    return at("2030-01-01T09:00:00Z");
  });
  ASSERT_TRUE(engine.sync_reminders(app, workspace.path(), {make_item("l", "t", "2030-01-01", "10:00")}));
  // The sync may read the clock as well, so the worker's passes are counted from here.
  const int before_worker = passes.load();
  ASSERT_TRUE(engine.start_worker(app, WorkerOptions{std::chrono::milliseconds(5)}));
  // Waits until the worker has plainly gone round three times, so the stop below ends a running
  // loop and not one about to start.
  for (int i = 0; i < 500 && passes.load() < before_worker + 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_GE(passes.load(), before_worker + 3);

  const auto started = std::chrono::steady_clock::now();
  engine.stop_worker();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
  const int after_stop = passes.load();
  // Thirty milliseconds would hold about six passes at this interval, so an unchanged count means
  // the thread is gone.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(passes.load(), after_stop);
  engine.stop_worker();  // a second stop is harmless
  // Starting after a stop still reports success, yet the count below must not move.
  EXPECT_TRUE(engine.start_worker(app, WorkerOptions{std::chrono::milliseconds(5)}));  // and nothing restarts
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(passes.load(), after_stop);
}

// With an hour between passes, a worker that slept through its interval would hold up the stop for
// that long. The stop has to wake the waiting thread, and two seconds is a generous limit for
// that.
TEST(EngineWorker, StopWaitsOutTheLongIntervalWithoutSleepingIt) {
  RecordingApp app;
  ReminderEngine engine;
  ASSERT_TRUE(engine.start_worker(app, WorkerOptions{std::chrono::hours(1)}));
  const auto started = std::chrono::steady_clock::now();
  engine.stop_worker();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
}

}  // namespace
}  // namespace plumea_lib::reminders
