#include "threading.hpp"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include <glib.h>

namespace plumea::shell {

namespace {

void run_guarded(const std::function<void()>& task, const char* where) {
  try {
    task();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "plumea: a task on the %s failed: %s\n", where, error.what());
  } catch (...) {
    std::fprintf(stderr, "plumea: a task on the %s failed\n", where);
  }
}

// One queue drained by one idle source at a time keeps tasks in posting order, however
// many threads post.
class MainQueue {
 public:
  void post(std::function<void()> task) {
    std::lock_guard lock(m_mutex);
    m_tasks.push_back(std::move(task));
    if (m_scheduled) return;
    m_scheduled = true;
    g_idle_add_full(G_PRIORITY_DEFAULT, &MainQueue::drain, this, nullptr);
  }

 private:
  static gboolean drain(gpointer self) {
    auto* queue = static_cast<MainQueue*>(self);
    std::deque<std::function<void()>> batch;
    {
      std::lock_guard lock(queue->m_mutex);
      batch.swap(queue->m_tasks);
      queue->m_scheduled = false;
    }
    for (auto& task : batch) run_guarded(task, "main thread");
    return G_SOURCE_REMOVE;
  }

  std::mutex m_mutex;
  std::deque<std::function<void()>> m_tasks;
  bool m_scheduled = false;
};

// Deliberately leaked: tasks may still be posted while the process exits, after the
// loop has ended; they are never run.
MainQueue& main_queue() {
  static auto* queue = new MainQueue;
  return *queue;
}

// Drained at exit, never destroyed: a late caller finds a pool that refuses its task.
WorkerPool& file_pool() {
  static auto* pool = new WorkerPool(std::clamp(std::thread::hardware_concurrency(), 2u, 4u));
  return *pool;
}

// Each exchange holds its thread for as long as the service takes (up to minutes), and
// several may run side by side.
WorkerPool& exchange_pool() {
  static auto* pool = new WorkerPool(8);
  return *pool;
}

// One thread, so its queue runs strictly first in, first out.
WorkerPool& ordered_pool() {
  static auto* pool = new WorkerPool(1);
  return *pool;
}

}  // namespace

void post_to_main(std::function<void()> task) { main_queue().post(std::move(task)); }

void spawn(std::function<void()> task) { (void)file_pool().submit(std::move(task)); }

void spawn_exchange(std::function<void()> task) { (void)exchange_pool().submit(std::move(task)); }

void spawn_ordered(std::function<void()> task) { (void)ordered_pool().submit(std::move(task)); }

bool drain_worker_pools(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  auto left = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::max(deadline - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration::zero()));
  };
  const bool exchanges = exchange_pool().drain_within(left());
  const bool ordered = ordered_pool().drain_within(left());
  const bool files = file_pool().drain_within(left());
  return exchanges && ordered && files;
}

WorkerPool::WorkerPool(unsigned max_threads) : m_max_threads(std::max(1u, max_threads)) {}

WorkerPool::~WorkerPool() { drain(); }

bool WorkerPool::submit(std::function<void()> task) {
  {
    std::lock_guard lock(m_mutex);
    if (m_closing) return false;
    m_tasks.push_back(std::move(task));
    if (m_tasks.size() > m_idle && m_threads.size() < m_max_threads) {
      try {
        m_threads.emplace_back([this] { work(); });
        ++m_live;
      } catch (const std::system_error&) {
        if (m_threads.empty()) {
          m_tasks.pop_back();
          return false;
        }
      }
    }
  }
  m_ready.notify_one();
  return true;
}

void WorkerPool::drain() { (void)drain_within(std::chrono::milliseconds::max()); }

bool WorkerPool::drain_within(std::chrono::milliseconds limit) {
  std::vector<std::thread> threads;
  bool ended = false;
  {
    std::unique_lock lock(m_mutex);
    m_closing = true;
    m_ready.notify_all();
    auto all_ended = [this] { return m_live == 0; };
    if (limit == std::chrono::milliseconds::max()) {
      m_ended.wait(lock, all_ended);
      ended = true;
    } else {
      ended = m_ended.wait_for(lock, limit, all_ended);
    }
    threads.swap(m_threads);
  }
  for (auto& thread : threads) {
    if (!thread.joinable()) continue;
    if (ended) {
      thread.join();
    } else {
      thread.detach();
    }
  }
  return ended;
}

void WorkerPool::work() {
  while (true) {
    std::function<void()> task;
    {
      std::unique_lock lock(m_mutex);
      ++m_idle;
      m_ready.wait(lock, [this] { return m_closing || !m_tasks.empty(); });
      --m_idle;
      if (m_tasks.empty()) {  // closing, and nothing is left to run
        --m_live;
        m_ended.notify_all();
        return;
      }
      task = std::move(m_tasks.front());
      m_tasks.pop_front();
    }
    run_guarded(task, "worker pool");
  }
}

bool is_main_thread() { return g_main_context_is_owner(g_main_context_default()); }

}  // namespace plumea::shell
