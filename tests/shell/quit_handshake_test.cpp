#include "quit_handshake.hpp"

#include <gtest/gtest.h>

#include <glib.h>

#include <chrono>

namespace plumea::shell {
namespace {

using namespace std::chrono_literals;

// Runs the default main loop until `done` holds (each iteration may block on the next source).
template <typename Done>
void run_until(Done done) {
  while (!done()) g_main_context_iteration(nullptr, TRUE);
}

TEST(QuitHandshake, EndsAtThePagesAnswerOnceAndIgnoresLaterRequests) {
  QuitHandshake handshake;
  int asked = 0, finished = 0;
  handshake.begin({10s, 10s}, [&] { ++asked; }, [&] { ++finished; });
  handshake.begin({10s, 10s}, [&] { ++asked; }, [&] { finished += 100; });
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(handshake.waiting());
  EXPECT_EQ(finished, 0);

  handshake.page_ready();
  handshake.page_ready();
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(handshake.waiting());
  // The wait's time-out went with the answer: nothing is left to fire.
  EXPECT_FALSE(g_main_context_pending(nullptr));
}

TEST(QuitHandshake, EndsOnItsOwnWhenThePageNeverAnswers) {
  QuitHandshake handshake;
  int finished = 0;
  handshake.begin({5ms, 10s}, nullptr, [&] { ++finished; });
  run_until([&] { return finished > 0; });
  EXPECT_EQ(finished, 1);
  handshake.page_ready();
  EXPECT_EQ(finished, 1);
}

TEST(QuitHandshake, APageThatSaysItIsWritingIsNotCutOffAtTheAnswerWait) {
  QuitHandshake handshake;
  int finished = 0;
  handshake.begin({5ms, 10s}, nullptr, [&] { ++finished; });
  handshake.page_writing();
  const auto until = std::chrono::steady_clock::now() + 100ms;
  while (std::chrono::steady_clock::now() < until) {
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
  EXPECT_EQ(finished, 0);
  handshake.page_ready();
  EXPECT_EQ(finished, 1);
}

TEST(QuitHandshake, ThePageCannotHoldTheProgramOpenBySayingItIsWritingAgain) {
  QuitHandshake handshake;
  int finished = 0;
  handshake.begin({5ms, 30ms}, nullptr, [&] { ++finished; });
  // Were every word to start the wait again, this would never end (bounded at 5 s).
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (finished == 0 && std::chrono::steady_clock::now() < until) {
    handshake.page_writing();
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
  EXPECT_EQ(finished, 1);
}

TEST(QuitHandshake, ACancelledQuitNeverEndsTheProgramAndTheNextRequestBeginsAfresh) {
  QuitHandshake handshake;
  int first = 0, second = 0, asked = 0;
  handshake.begin({5ms, 5ms}, [&] { ++asked; }, [&] { ++first; });
  handshake.page_writing();
  handshake.cancel();
  EXPECT_FALSE(handshake.waiting());
  // The time-out went with the cancel: nothing is left to fire, and a late answer ends nothing.
  EXPECT_FALSE(g_main_context_pending(nullptr));
  g_usleep(20000);
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  handshake.page_ready();
  EXPECT_EQ(first, 0);

  // A new quit asks the page again and gets its own short wait (the writing extension is unused).
  handshake.begin({5ms, 10s}, [&] { ++asked; }, [&] { ++second; });
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(handshake.waiting());
  run_until([&] { return second > 0; });
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST(QuitHandshake, WordsWithoutARequestDoNothing) {
  QuitHandshake handshake;
  handshake.page_writing();
  handshake.page_ready();
  handshake.cancel();
  EXPECT_FALSE(handshake.waiting());
  EXPECT_FALSE(g_main_context_pending(nullptr));
}

}  // namespace
}  // namespace plumea::shell
