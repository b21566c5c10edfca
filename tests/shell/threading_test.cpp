#include "threading.hpp"

#include <gtest/gtest.h>

#include <glib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace plumea::shell {
namespace {

// Tasks posted from several threads run on the main loop's thread, each thread's
// tasks in the order it posted them.
TEST(Threading, PostToMainKeepsEachPostersOrder) {
  constexpr int posters = 4, per_poster = 500;
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  std::vector<int> next(posters, 0);
  std::atomic<int> ran{0};
  bool in_order = true, on_loop_thread = true;
  const auto loop_thread = std::this_thread::get_id();

  std::vector<std::thread> threads;
  for (int p = 0; p < posters; ++p) {
    threads.emplace_back([&, p] {
      for (int i = 0; i < per_poster; ++i) {
        post_to_main([&, p, i] {
          in_order = in_order && next[p] == i;
          on_loop_thread = on_loop_thread && std::this_thread::get_id() == loop_thread && is_main_thread();
          next[p] = i + 1;
          if (++ran == posters * per_poster) g_main_loop_quit(loop);
        });
      }
    });
  }
  for (auto& t : threads) t.join();
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
  EXPECT_TRUE(in_order);
  EXPECT_TRUE(on_loop_thread);
  EXPECT_EQ(ran.load(), posters * per_poster);
}

TEST(Threading, SpawnedTasksRunOffTheMainThreadAndReportBack) {
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  std::atomic<int> off_main{0};
  std::atomic<int> done{0};
  constexpr int tasks = 16;
  for (int i = 0; i < tasks; ++i) {
    spawn([&] {
      if (!is_main_thread()) ++off_main;
      post_to_main([&] {
        if (++done == tasks) g_main_loop_quit(loop);
      });
    });
  }
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
  EXPECT_EQ(off_main.load(), tasks);
}

}  // namespace
}  // namespace plumea::shell

namespace plumea::shell {
namespace {

// A gate the blocked tasks wait on.
struct Gate {
  std::mutex mutex;
  std::condition_variable opened;
  bool open = false;
  void wait() {
    std::unique_lock lock(mutex);
    opened.wait(lock, [this] { return open; });
  }
  void release() {
    {
      std::lock_guard lock(mutex);
      open = true;
    }
    opened.notify_all();
  }
};

// Ordered tasks run off the main thread, never two at once, in the order they were given,
// however long each one takes.
TEST(Threading, OrderedTasksRunOneAtATimeInTheirOrder) {
  constexpr int tasks = 200;
  std::mutex mutex;
  std::condition_variable finished;
  std::vector<int> seen;
  std::atomic<int> running{0};
  bool overlapped = false, off_main = true;
  for (int i = 0; i < tasks; ++i) {
    spawn_ordered([&, i] {
      if (++running > 1) overlapped = true;
      off_main = off_main && !is_main_thread();
      // Early tasks take longer, so a pool running them side by side would finish them out of order.
      if (i % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
      --running;
      std::lock_guard lock(mutex);
      seen.push_back(i);
      finished.notify_one();
    });
  }
  std::unique_lock lock(mutex);
  ASSERT_TRUE(finished.wait_for(lock, std::chrono::seconds(20), [&] { return seen.size() == tasks; }));
  std::vector<int> expected(tasks);
  for (int i = 0; i < tasks; ++i) expected[i] = i;
  EXPECT_EQ(seen, expected);
  EXPECT_FALSE(overlapped);
  EXPECT_TRUE(off_main);
}

TEST(Threading, FileWorkRunsWhileEveryExchangeThreadWaits) {
  auto gate = std::make_shared<Gate>();
  std::atomic<int> waiting{0};
  // More exchanges than the exchange pool has threads, each holding its thread.
  for (int i = 0; i < 12; ++i) {
    spawn_exchange([gate, &waiting] {
      ++waiting;
      gate->wait();
      --waiting;
    });
  }
  for (int i = 0; i < 200 && waiting.load() < 8; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(waiting.load(), 8);

  std::atomic<int> files_done{0};
  for (int i = 0; i < 20; ++i) spawn([&files_done] { ++files_done; });
  for (int i = 0; i < 400 && files_done.load() < 20; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(files_done.load(), 20);

  gate->release();
  for (int i = 0; i < 400 && waiting.load() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(waiting.load(), 0);
}

TEST(WorkerPool, DrainRunsWhatIsQueuedJoinsAndThenRefuses) {
  auto gate = std::make_shared<Gate>();
  std::atomic<int> ran{0};
  WorkerPool pool(2);
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(pool.submit([gate, &ran] {
      gate->wait();
      ++ran;
    }));
  }
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(pool.submit([&ran] { ++ran; }));
  std::thread releaser([gate] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    gate->release();
  });
  pool.drain();  // returns only when every queued task has run and the threads ended
  EXPECT_EQ(ran.load(), 52);
  EXPECT_FALSE(pool.submit([&ran] { ++ran; }));
  pool.drain();
  EXPECT_EQ(ran.load(), 52);
  releaser.join();
}

// A task held by the system (here a gate nobody opens in time) must not hold the quit:
// the bounded drain gives up after its limit, and the queued tasks before it still ran.
TEST(WorkerPool, ABoundedDrainDoesNotWaitForAStuckTask) {
  auto gate = std::make_shared<Gate>();
  std::atomic<int> ran{0};
  static WorkerPool pool(1);  // outlives the thread it leaves running
  ASSERT_TRUE(pool.submit([&ran] { ++ran; }));
  ASSERT_TRUE(pool.submit([gate, &ran] {
    gate->wait();
    ++ran;
  }));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(pool.drain_within(std::chrono::milliseconds(200)));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_EQ(ran.load(), 1);
  EXPECT_FALSE(pool.submit([&ran] { ++ran; }));
  gate->release();
  for (int i = 0; i < 400 && ran.load() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(ran.load(), 2);
}

TEST(WorkerPool, RunsTasksSideBySideUpToItsBound) {
  auto gate = std::make_shared<Gate>();
  std::atomic<int> running{0};
  std::atomic<int> most{0};
  {
    WorkerPool pool(3);
    for (int i = 0; i < 6; ++i) {
      ASSERT_TRUE(pool.submit([gate, &running, &most] {
        const int now = ++running;
        int seen = most.load();
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        gate->wait();
        --running;
      }));
    }
    for (int i = 0; i < 200 && running.load() < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(running.load(), 3);
    gate->release();
  }  // the destructor drains
  EXPECT_EQ(most.load(), 3);
  EXPECT_EQ(running.load(), 0);
}

}  // namespace
}  // namespace plumea::shell
