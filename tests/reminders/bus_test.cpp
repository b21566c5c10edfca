// The sender, the engine and the worker against a real (private) session bus with the
// recording notification service.

#include <ctime>
#include <thread>

#include <gtest/gtest.h>

#include "lib/bridge/encoded_json.hpp"

#include "bus_fixture.hpp"
#include "helpers.hpp"
#include "reminders/commands.hpp"
#include "reminders/engine.hpp"
#include "reminders/store.hpp"
#include "shell/notifications.hpp"

namespace plumea_lib::reminders {
namespace {

using namespace std::chrono_literals;
using State = ReminderDeliveryState;
using testing::make_record;
using testing::NotifyRecorder;
using testing::PrivateBus;
using testing::RecordingApp;
using testing::ScopedZone;
using testing::TempDir;

// An application handle whose notifications go through the real sender.
class BusApp : public RecordingApp {
 public:
  // The base class gets copies first, because the strings are moved into the sender afterwards.
  void notify(std::string summary, std::string body) override {
    RecordingApp::notify(summary, body);
    m_sender.post(std::move(summary), std::move(body));
  }

 private:
  // The name given here is the one expected as `appName` in `notify_call`.
  plumea::shell::DbusNotifier m_sender{"Plumea"};
};

// Builds the full record expected for one call. Only summary and body vary; a replaced id of 0
// means a new notification, and a timeout of -1 leaves the expiry to the service.
Json notify_call(const std::string& summary, const std::string& body) {
  return Json{{"appName", "Plumea"}, {"replacesId", 0},       {"appIcon", ""},      {"summary", summary},
              {"body", body},        {"actions", Json::array()}, {"hints", Json::array()}, {"expireTimeout", -1}};
}

// The texts cover non-ASCII letters, both kinds of quotes, an empty body and a line break, all of
// which must arrive unchanged. The 300 ms delay gives later posts the chance to overtake earlier
// ones, which the ordered comparison would show.
TEST(NotificationBus, TheSenderPassesExactArgumentsInOrderEvenToASlowService) {
  PrivateBus bus;
  NotifyRecorder recorder(/*delay_ms=*/300);
  plumea::shell::DbusNotifier sender("Plumea");
  sender.post("Reminder: Ünïcödé \"quoted\"", "Task in 'A' is due now");
  sender.post("second", "");
  sender.post("third", "line\nbreak");
  EXPECT_EQ(recorder.wait_for(3, 15s), (std::vector<Json>{notify_call("Reminder: Ünïcödé \"quoted\"",
                                                                      "Task in 'A' is due now"),
                                                          notify_call("second", ""),
                                                          notify_call("third", "line\nbreak")}));
}

TEST(NotificationBus, AnOverdueReminderOnReapprovalGivesExactlyOneNotice) {
  PrivateBus bus;
  NotifyRecorder recorder;
  BusApp app;
  TempDir workspace;
  ReminderEngine engine;
  auto missed = make_record("l", "t", State::scheduled, "2020-05-04T07:00:00+00:00");
  missed.task_title = "Water plants";
  missed.list_title = "Home";
  // The notice quotes these stored texts, not the scheduled instant: the body says 09:00 although
  // the instant is 07:00 UTC.
  missed.date = "2020-05-04";
  missed.time = "09:00";
  ASSERT_TRUE(save_store(workspace.path(), {0, {missed}}));
  ASSERT_TRUE(engine.set_workspace(app, workspace.path()));
  // Opening again, and once more after clearing, must add no notice, because the first opening
  // saved the record as delivered.
  ASSERT_TRUE(engine.set_workspace(app, workspace.path()));
  engine.clear_workspace();
  ASSERT_TRUE(engine.set_workspace(app, workspace.path()));

  // A marker sent last shows that nothing else is still on its way.
  app.notify("marker", "");
  // Since the sender keeps the order, a repeated notice would stand before the marker and break
  // this comparison.
  EXPECT_EQ(recorder.wait_for(2, 10s),
            (std::vector<Json>{notify_call("Overdue: Water plants", "Task in 'Home' was due on 2020-05-04 at 09:00"),
                               notify_call("marker", "")}));
  // The marker was posted as a bare notification, so the only event is the reminder's own.
  ASSERT_EQ(app.events().size(), 1u);
  EXPECT_EQ(app.events()[0].payload["state"], "delivered");
  EXPECT_EQ(app.events()[0].payload["isOverdueNotice"], true);
}

// The wall-clock date and time of `at` in the local zone, as the page would send them.
std::pair<std::string, std::string> local_date_and_time(std::time_t at) {
  struct tm local {};
  localtime_r(&at, &local);
  // Sixteen bytes hold the ten characters of the date or the eight of the time, plus the
  // terminator.
  char date[16];
  char time[16];
  std::strftime(date, sizeof date, "%Y-%m-%d", &local);
  std::strftime(time, sizeof time, "%H:%M:%S", &local);
  return {date, time};
}

// Berlin is one or two hours ahead of UTC, so reading the local time as UTC would put the due time
// far outside the window checked here.
TEST(NotificationBus, TheWorkerDeliversAReminderWithinSixSecondsOfItsDueTime) {
  ScopedZone zone("Europe/Berlin");
  PrivateBus bus;
  NotifyRecorder recorder;
  // The worker is never joined: its application handle lives to the end of the run.
  static auto* app = new BusApp;
  TempDir workspace;
  ReminderEngine engine;
  // Two seconds ahead leaves room for the sync to see the reminder as scheduled and not yet
  // overdue. The time is passed with seconds, since cutting it to the minute could place it in the
  // past.
  const auto due = std::time(nullptr) + 2;
  const auto [date, time] = local_date_and_time(due);
  auto item = testing::make_item("health", "stretch", date, time);
  item.task_title = "Stretch";
  item.list_title = "Health";
  auto synced = engine.sync_reminders(*app, workspace.path(), {item});
  ASSERT_TRUE(synced);
  ASSERT_EQ(synced->at(0).state, State::scheduled);
  ASSERT_TRUE(engine.start_worker(*app));

  // The due time is on the wall clock, while `wait_for` takes a duration, so the limit is worked
  // out here and turned into the time left, a little under eight seconds at most.
  const auto deadline = std::chrono::system_clock::from_time_t(due) + 6s;
  auto calls = recorder.wait_for(1, std::chrono::duration_cast<std::chrono::milliseconds>(
                                        deadline - std::chrono::system_clock::now()));
  EXPECT_EQ(calls, (std::vector<Json>{notify_call("Reminder: Stretch", "Task in 'Health' is due now")}));
  const auto events = app->events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "plumea://reminder-delivered");
  EXPECT_EQ(events[0].payload["state"], "delivered");
  EXPECT_EQ(events[0].payload["isOverdueNotice"], false);
  const auto delivered_at = parse_instant(events[0].payload["deliveredAt"].get<std::string>());
  ASSERT_TRUE(delivered_at);
  // Compared in whole seconds: delivery may come late within the window but not before the due
  // time.
  EXPECT_GE(delivered_at->seconds, static_cast<std::int64_t>(due));
  EXPECT_EQ(load_store(workspace.path()).reminders.at(0).state, State::delivered);
}

// No recorder runs at first, so nobody on the bus takes the notice. The 2020 date makes the item
// overdue at once, and the sync must still reply, save the record as delivered and emit its event.
TEST(NotificationBus, WithoutANotificationServiceTheCommandStillSucceeds) {
  PrivateBus bus;
  BusApp app;
  TempDir workspace;
  ReminderEngine engine;
  const RootSource root = [&]() -> Result<plumea_lib::workspace::WorkspaceRoot> { return workspace.path(); };
  auto outcome = sync_todo_reminders(
      bridge::Args("sync_todo_reminders", Json::parse(R"({"items":[["l","L","2020-01-01","t","T","",false,true]]})")),
      app, root, engine);
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_EQ(bridge::decoded_json(*outcome)[0]["state"], "delivered");
  EXPECT_EQ(app.events().size(), 1u);
  EXPECT_EQ(load_store(workspace.path()).reminders.size(), 1u);
  // The failed send is dropped quietly; a later one still goes out once a service is there.
  NotifyRecorder recorder;
  app.notify("after", "");
  // Only the new notice is seen, so the earlier one was neither queued nor sent again.
  EXPECT_EQ(recorder.wait_for(1, 10s), (std::vector<Json>{notify_call("after", "")}));
}

}  // namespace
}  // namespace plumea_lib::reminders
