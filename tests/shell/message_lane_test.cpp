/*
 * Checks that messages are delivered in the order they arrive although large ones are decoded off
 * the main thread. A small message is delivered inside take if nothing is ahead of it; a large one
 * goes to the off-main runner, comes back through the main runner, and holds up those behind it
 * until then. The fixture queues the tasks of both runners, and deliveries append to one list that
 * shows the resulting order.
 */
#include "message_lane.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace plumea::shell {
namespace {

// The lane's two runners, held back until the test runs them, so each interleaving is chosen.
struct Runners {
  std::deque<std::function<void()>> off_main, to_main;
  // The task is moved out and popped before it runs, since running it may push more work. The
  // queue must not be empty when this is called.
  void run_off_main() {
    auto task = std::move(off_main.front());
    off_main.pop_front();
    task();
  }
  void run_to_main() {
    auto task = std::move(to_main.front());
    to_main.pop_front();
    task();
  }
};

// The padding is inserted without escaping, so it must not contain quotes or backslashes. With a
// one-digit id the text is 37 characters, under the limit of 100; padding of that length makes it
// 137.
std::string call(int id, const std::string& padding = "") {
  return R"({"id":)" + std::to_string(id) + R"(,"name":"n","args":{"pad":")" + padding + R"("}})";
}

class MessageLaneTest : public ::testing::Test {
 protected:
  static constexpr std::size_t large = 100;
  Runners runners;
  MessageLane lane{large, [this](std::function<void()> t) { runners.off_main.push_back(std::move(t)); },
                   [this](std::function<void()> t) { runners.to_main.push_back(std::move(t)); }};
  std::vector<std::string> delivered;

  MessageLane::Deliver record() {
    return [this](DecodedMessage message) {
      delivered.push_back(message ? message->id.dump() : "refused " + message.error().id.dump());
    };
  }
};

TEST_F(MessageLaneTest, SmallMessagesAreTakenAtOnceInTheirOrder) {
  lane.take(call(1), record());
  lane.take(call(2), record());
  EXPECT_EQ(delivered, (std::vector<std::string>{"1", "2"}));
  EXPECT_TRUE(runners.off_main.empty());
}

TEST_F(MessageLaneTest, ALargeMessageIsReadOffTheMainThreadAndTheOnesBehindItWait) {
  lane.take(call(1), record());
  lane.take(call(2, std::string(large, 'x')), record());
  lane.take(call(3), record());
  lane.take(call(4, std::string(large, 'y')), record());
  lane.take(call(5), record());
  EXPECT_EQ(delivered, (std::vector<std::string>{"1"}));
  // Message 4 is large too, but it is handed off only after 2 and 3 have been delivered, so one
  // decode is outstanding at a time.
  ASSERT_EQ(runners.off_main.size(), 1u);
  runners.run_off_main();
  EXPECT_EQ(delivered, (std::vector<std::string>{"1"}));  // read, but its answer is the main thread's
  runners.run_to_main();
  EXPECT_EQ(delivered, (std::vector<std::string>{"1", "2", "3"}));
  ASSERT_EQ(runners.off_main.size(), 1u);
  // Message 6 is small but arrives while 4 is still out, so it has to queue behind 5.
  lane.take(call(6), record());
  runners.run_off_main();
  runners.run_to_main();
  EXPECT_EQ(delivered, (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
  lane.take(call(7), record());
  EXPECT_EQ(delivered.back(), "7");
}

TEST_F(MessageLaneTest, AnUnreadableLargeMessageIsRefusedInItsPlace) {
  // The text breaks off after the name key and is padded with spaces past the limit. Its id can
  // still be read, so the refusal names 9 and takes that message's turn.
  lane.take(R"({"id":9,"name":)" + std::string(large, ' '), record());
  lane.take(call(10), record());
  runners.run_off_main();
  runners.run_to_main();
  EXPECT_EQ(delivered, (std::vector<std::string>{"refused 9", "10"}));
}

TEST_F(MessageLaneTest, ADeliveryThatTakesAnotherMessageKeepsTheOrder) {
  lane.take(call(1, std::string(large, 'x')), [this](DecodedMessage message) {
    delivered.push_back(message->id.dump());
    // This take runs inside a delivery while 2 is still queued. Delivering 3 at once because it is
    // small would put it ahead of 2.
    lane.take(call(3), record());
  });
  lane.take(call(2), record());
  runners.run_off_main();
  runners.run_to_main();
  EXPECT_EQ(delivered, (std::vector<std::string>{"1", "2", "3"}));
}

}  // namespace
}  // namespace plumea::shell
