/*
 * Checks how `CommandTable` finds a handler by name and where it runs it. `dispatch` returns
 * whether the name was taken, and the handler's outcome arrives through the `respond` callback,
 * either before `dispatch` returns or once a spawner runs the task. The run mode given to `add`
 * picks the route: in place, the general spawner, or the optional exchange and ordered spawners.
 * The tests pass spawners that run, count or hold tasks, so no threads are needed.
 */
#include "lib/bridge/command_table.hpp"

#include <gtest/gtest.h>

namespace plumea_lib::bridge {
namespace {

// Runs the task at once on the calling thread, so its answer is there when `dispatch` returns.
Spawner inline_spawner() {
  return [](std::function<void()> task) { task(); };
}

// Names must match exactly: a capital letter or a trailing space is enough to miss. A miss returns
// false and leaves `respond` uncalled, so the caller has to answer, and `command_not_found` gives
// the text for that.
TEST(CommandTable, UnknownAndCaseChangedNamesAreNotTaken) {
  CommandTable table;
  table.add("forget_workspace", RunMode::sync, [](const Args&) -> Outcome { return Json(nullptr); });
  int answers = 0;
  auto respond = [&](Outcome) { ++answers; };
  EXPECT_FALSE(table.dispatch("Forget_workspace", Json::object(), nullptr, inline_spawner(), respond));
  EXPECT_FALSE(table.dispatch("forget_workspace ", Json::object(), nullptr, inline_spawner(), respond));
  EXPECT_EQ(answers, 0);
  EXPECT_EQ(command_not_found("Forget_workspace"), "Command Forget_workspace not found");
}

TEST(CommandTable, SyncAnswersBeforeReturningAndAsyncThroughTheSpawner) {
  CommandTable table;
  table.add("now", RunMode::sync, [](const Args&) -> Outcome { return Json("sync"); });
  table.add("later", RunMode::async, [](const Args&) -> Outcome { return tl::unexpected<Json>(Json{{"kind", "local"}}); });

  std::optional<Outcome> answer;
  ASSERT_TRUE(table.dispatch("now", Json::object(), nullptr, inline_spawner(), [&](Outcome o) { answer = o; }));
  ASSERT_TRUE(answer && answer->has_value());
  // The first star opens the optional, the second the outcome inside it.
  EXPECT_EQ(**answer, "sync");

  // Holds tasks without running them, which shows that an async command has no answer until its
  // task runs.
  std::vector<std::function<void()>> queued;
  answer.reset();
  ASSERT_TRUE(table.dispatch("later", Json::object(), nullptr,
                             [&](std::function<void()> task) { queued.push_back(std::move(task)); },
                             [&](Outcome o) { answer = o; }));
  EXPECT_FALSE(answer);
  ASSERT_EQ(queued.size(), 1u);
  queued.front()();
  // A handler's error comes through the same callback as a value, as an outcome without one.
  ASSERT_TRUE(answer && !answer->has_value());
  EXPECT_EQ(answer->error()["kind"], "local");
}

TEST(CommandTable, ExchangesGoToTheirOwnSpawnerAndFileWorkToTheOther) {
  CommandTable table;
  table.add("read", RunMode::async, [](const Args&) -> Outcome { return Json("file"); });
  table.add("ask", RunMode::exchange, [](const Args&) -> Outcome { return Json("network"); });
  std::vector<std::string> files, exchanges;
  // Both spawners note the task and then run it in place, so the answers come in dispatch order
  // and the sizes of the two lists tell which spawner was used.
  const Spawner to_files = [&](std::function<void()> task) { files.push_back("task"); task(); };
  const Spawner to_exchanges = [&](std::function<void()> task) { exchanges.push_back("task"); task(); };
  std::vector<Json> answers;
  auto respond = [&](Outcome o) { answers.push_back(*o); };
  ASSERT_TRUE(table.dispatch("read", Json::object(), nullptr, to_files, respond, to_exchanges));
  ASSERT_TRUE(table.dispatch("ask", Json::object(), nullptr, to_files, respond, to_exchanges));
  EXPECT_EQ(files.size(), 1u);
  EXPECT_EQ(exchanges.size(), 1u);
  EXPECT_EQ(answers, (std::vector<Json>{"file", "network"}));
  // Without a spawner of their own, exchanges share the one given.
  ASSERT_TRUE(table.dispatch("ask", Json::object(), nullptr, to_files, respond));
  // The first task was `read`, the second is this `ask`.
  EXPECT_EQ(files.size(), 2u);
}

TEST(CommandTable, OrderedCommandsGoToTheOrderedSpawnerOrRunInPlaceWithoutOne) {
  CommandTable table;
  table.add("sync", RunMode::ordered, [](const Args&) -> Outcome { return Json("synced"); });
  std::vector<std::function<void()>> ordered;
  // Fails the test if it is ever called, which covers both dispatches below.
  const Spawner to_files = [](std::function<void()>) { FAIL() << "an ordered command went to the file pool"; };
  const Spawner to_ordered = [&](std::function<void()> task) { ordered.push_back(std::move(task)); };
  std::vector<Json> answers;
  auto respond = [&](Outcome o) { answers.push_back(*o); };
  // The `{}` leaves the exchange spawner empty to reach the ordered one after it.
  ASSERT_TRUE(table.dispatch("sync", Json::object(), nullptr, to_files, respond, {}, to_ordered));
  EXPECT_TRUE(answers.empty());
  ASSERT_EQ(ordered.size(), 1u);
  ordered.front()();
  EXPECT_EQ(answers, (std::vector<Json>{"synced"}));
  // With no ordered spawner, the call is answered before dispatch returns, as a sync one.
  ASSERT_TRUE(table.dispatch("sync", Json::object(), nullptr, to_files, respond));
  // One answer came from the queued task and one from this call.
  EXPECT_EQ(answers.size(), 2u);
}

// The exception does not leave `dispatch`, which still returns true. The error is a plain text
// built from the command's name and the exception's `what()`.
TEST(CommandTable, ThrowingHandlerBecomesAnErrorReply) {
  CommandTable table;
  table.add("boom", RunMode::sync, [](const Args&) -> Outcome { throw std::runtime_error("bad"); });
  std::optional<Outcome> answer;
  ASSERT_TRUE(table.dispatch("boom", Json::object(), nullptr, inline_spawner(), [&](Outcome o) { answer = o; }));
  ASSERT_TRUE(answer && !answer->has_value());
  EXPECT_EQ(answer->error(), "Command boom failed: bad");
}

}  // namespace
}  // namespace plumea_lib::bridge
