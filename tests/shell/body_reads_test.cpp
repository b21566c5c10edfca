/*
 * Exercises a store that keeps a pending body read under a random token until one caller takes it.
 * The tests add a read, keep the token that add returns, and pass it to take together with a
 * predicate that may refuse the request; waiting shows how many reads are left. Expiry is tested
 * with an injected clock, so time moves only when a test moves it.
 */
#include "body_reads.hpp"

#include <set>

#include <gtest/gtest.h>

namespace plumea::shell {
namespace {

using Clock = BodyReads::Clock;

// The returned function captures this, so the clock must outlive the store built from it. Tests
// declare the clock first for that reason.
struct FakeClock {
  Clock::time_point now{};
  BodyReads::Now source() {
    return [this] { return now; };
  }
};

const auto admit_all = [](const PendingBodyRead&) { return true; };

PendingBodyRead read_of(std::string text) {
  return {[text] { return text; }, nullptr};
}

TEST(BodyReads, ATokenIsRandomHexAndUnique) {
  BodyReads reads;
  std::set<std::string> tokens;
  for (int i = 0; i < 100; ++i) {
    auto token = reads.add(read_of("x"));
    EXPECT_EQ(token.size(), 32u);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
    tokens.insert(token);
  }
  EXPECT_EQ(tokens.size(), 100u);
}

TEST(BodyReads, AReadIsTakenOnce) {
  BodyReads reads;
  const auto token = reads.add(read_of("bodies"));
  auto first = reads.take(token, admit_all);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->read(), "bodies");
  EXPECT_FALSE(reads.take(token, admit_all));
  EXPECT_EQ(reads.waiting(), 0u);
}

TEST(BodyReads, AnUnknownTokenFindsNothing) {
  BodyReads reads;
  const auto token = reads.add(read_of("bodies"));
  // Besides fixed strings, the list holds the real token one character short (31) and one too long
  // (33). The take after the loop shows that no failed lookup used up the entry.
  for (std::string other : {std::string(), std::string("0"), token.substr(1), token + "0", std::string(32, '0')}) {
    EXPECT_FALSE(reads.take(other, admit_all)) << other;
  }
  EXPECT_TRUE(reads.take(token, admit_all));
}

TEST(BodyReads, ARefusedRequestLeavesTheReadWaiting) {
  BodyReads reads;
  const auto token = reads.add(read_of("bodies"));
  EXPECT_FALSE(reads.take(token, [](const PendingBodyRead&) { return false; }));
  EXPECT_TRUE(reads.take(token, admit_all));
}

TEST(BodyReads, AReadExpiresAfterItsLifetime) {
  FakeClock clock;
  BodyReads reads(clock.source());
  const auto kept = reads.add(read_of("kept"));
  const auto late = reads.add(read_of("late"));
  // The limit is exclusive: a read can be taken one millisecond before its lifetime ends, but not
  // at exactly that age.
  clock.now += body_read_lifetime - std::chrono::milliseconds(1);
  EXPECT_TRUE(reads.take(kept, admit_all));
  clock.now += std::chrono::milliseconds(1);
  EXPECT_FALSE(reads.take(late, admit_all));
  EXPECT_EQ(reads.waiting(), 0u);
}

TEST(BodyReads, ExpiredReadsAreDroppedWhenAnotherIsAdded) {
  FakeClock clock;
  BodyReads reads(clock.source());
  for (int i = 0; i < 10; ++i) reads.add(read_of("old"));
  clock.now += body_read_lifetime;
  // Nothing is taken here, so without the clean-up inside add the count would be 11.
  reads.add(read_of("new"));
  EXPECT_EQ(reads.waiting(), 1u);
}

}  // namespace
}  // namespace plumea::shell
