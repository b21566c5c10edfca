#include "threading.hpp"

#include <gtest/gtest.h>

#include <glib.h>

#include <atomic>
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
