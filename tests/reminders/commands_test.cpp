/*
 * Calls the reminder commands as the bridge would, with JSON arguments, a source for the workspace
 * root and an engine, and checks replies, error values and what reaches the disk. The clock stands
 * still at noon UTC on 1 January 2030, so an item's date alone decides whether it is overdue.
 * Tests that need earlier records save a store first and then open the workspace, which loads it
 * into the engine. Successful sync and get replies are encoded JSON and are decoded before they
 * are compared.
 */
#include "reminders/commands.hpp"

#include <gtest/gtest.h>

#include "lib/bridge/encoded_json.hpp"

#include "helpers.hpp"
#include "reminders/store.hpp"

namespace plumea_lib::reminders {
namespace {

using State = ReminderDeliveryState;
using bridge::Args;
using testing::at;
using testing::fixed_clock;
using testing::make_record;
using testing::RecordingApp;
using testing::ScopedZone;
using testing::TempDir;

class Commands : public ::testing::Test {
 protected:
  // The returned source refers to the fixture's own folder, so it must not be used after the test
  // ends.
  RootSource approved() {
    return [this]() -> Result<plumea_lib::workspace::WorkspaceRoot> { return m_workspace.path(); };
  }
  // Stands for the state before a folder is chosen; the commands must pass this error on word for
  // word.
  static RootSource none() {
    return []() -> Result<plumea_lib::workspace::WorkspaceRoot> {
      return fail("No workspace folder has been chosen yet.");
    };
  }
  static Args args(const char* command, const char* json) { return Args(command, Json::parse(json)); }

  // Declared first, so the zone is in force before the engine is built and until it is gone.
  ScopedZone m_zone{"UTC"};
  ReminderEngine m_engine{fixed_clock(at("2030-01-01T12:00:00Z"))};
  RecordingApp m_app;
  TempDir m_workspace;
};

// The arguments are well formed for each command, so the refusal can only come from the root. The
// missing sidecar folder shows that nothing was written.
TEST_F(Commands, WithoutAnApprovedWorkspaceEveryCommandFailsAndWritesNothing) {
  const Json expected = "No workspace folder has been chosen yet.";
  EXPECT_EQ(sync_todo_reminders(args("sync_todo_reminders", R"({"items":[]})"), m_app, none(), m_engine).error(),
            expected);
  EXPECT_EQ(get_reminder_records(args("get_reminder_records", "{}"), none(), m_engine).error(), expected);
  EXPECT_EQ(dismiss_reminder(args("dismiss_reminder", R"({"reminderId":"a:b"})"), none(), m_engine).error(), expected);
  EXPECT_FALSE(std::filesystem::exists(m_workspace.sidecar()));
}

// The broken item stands between two good ones, so handling items one by one would already have
// taken in the first. No store file may appear, as the arguments are decoded in full before the
// engine is called.
TEST_F(Commands, OneBadItemRefusesTheWholeSyncBeforeTheEngineRuns) {
  auto outcome = sync_todo_reminders(
      args("sync_todo_reminders",
           R"({"items":[["l","L","2029-01-01","t","T","",false,true],{"listId":"l"},["l","L","2029-01-01","u","U","",false,true]]})"),
      m_app, approved(), m_engine);
  ASSERT_FALSE(outcome);
  // The object holds only `listId`, and the error names the next field as missing.
  EXPECT_EQ(outcome.error(), "invalid args `items` for command `sync_todo_reminders`: missing field `listTitle`");
  EXPECT_TRUE(m_app.notices().empty());
  EXPECT_FALSE(std::filesystem::exists(m_workspace.store()));
}

// The new item was due 28 hours before the fixed clock, so it comes back delivered as an overdue
// notice. The stored record `old:1` is not among the synced items and is kept as cancelled, after
// the new one, instead of being removed.
TEST_F(Commands, SyncRepliesEveryRecordAndPostsTheOverdueNoticeBeforeReplying) {
  ASSERT_TRUE(save_store(m_workspace.path(), {0, {make_record("old", "1", State::scheduled)}}));
  ASSERT_TRUE(m_engine.set_workspace(m_app, m_workspace.path()));
  auto outcome = sync_todo_reminders(
      args("sync_todo_reminders",
           R"({"items":[{"listId":"l","listTitle":"Chores","listDate":"2029-12-31","taskId":"t","taskTitle":"Sweep",)"
           R"("taskTime":"08:00","checked":false,"reminderEnabled":true,"subItems":[]}]})"),
      m_app, approved(), m_engine);
  ASSERT_TRUE(outcome) << outcome.error();
  const Json records = bridge::decoded_json(*outcome);
  ASSERT_TRUE(records.is_array());
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]["state"], "delivered");
  EXPECT_EQ(records[0]["isOverdueNotice"], true);
  EXPECT_EQ(records[1]["id"], "old:1");
  EXPECT_EQ(records[1]["state"], "cancelled");
  EXPECT_EQ(m_app.notices(),
            (std::vector<RecordingApp::Notice>{{"Overdue: Sweep", "Task in 'Chores' was due on 2029-12-31 at 08:00"}}));
  // A later get must give the same records as the sync reply.
  EXPECT_EQ(bridge::decoded_json(*get_reminder_records(args("get_reminder_records", "{}"), approved(), m_engine)),
            records);
  // The reply text is the records' bridge value, keys in record order.
  Json expected = Json::array();
  auto held = m_engine.get_records(m_workspace.path());
  ASSERT_TRUE(held);
  for (auto& record : *held) expected.push_back(to_json(std::move(record)));
  EXPECT_EQ(records, expected);
  // Comparing the texts as well pins the order of the keys, which comparing values need not do.
  EXPECT_EQ(records.dump(), expected.dump());
}

TEST_F(Commands, DismissRepliesNullAndTheRecordStaysDismissed) {
  ASSERT_TRUE(save_store(m_workspace.path(), {0, {make_record("l", "t", State::scheduled)}}));
  ASSERT_TRUE(m_engine.set_workspace(m_app, m_workspace.path()));
  auto outcome = dismiss_reminder(args("dismiss_reminder", R"({"reminderId":"l:t"})"), approved(), m_engine);
  ASSERT_TRUE(outcome);
  // Success is a JSON null, not an empty reply.
  EXPECT_EQ(*outcome, Json(nullptr));
  EXPECT_EQ(load_store(m_workspace.path()).reminders.at(0).state, State::dismissed);
  EXPECT_EQ(bridge::decoded_json(*get_reminder_records(args("get_reminder_records", "{}"), approved(), m_engine))[0]["state"],
            "dismissed");
  // The record was scheduled when it was dismissed; even a pass in the year 2100 must leave it
  // alone.
  EXPECT_TRUE(m_engine.deliver_due(at("2100-01-01T00:00:00Z")).empty());

  // An id without a colon is not a format error, it simply matches no record.
  EXPECT_EQ(dismiss_reminder(args("dismiss_reminder", R"({"reminderId":"x"})"), approved(), m_engine).error(),
            Json("Reminder 'x' not found"));
  // A value of the wrong type is refused while the arguments are decoded, with a message that
  // names the argument and the command.
  EXPECT_EQ(dismiss_reminder(args("dismiss_reminder", R"({"reminderId":5})"), approved(), m_engine).error(),
            Json("invalid args `reminderId` for command `dismiss_reminder`: invalid type: integer `5`, expected a string"));
}

}  // namespace
}  // namespace plumea_lib::reminders
