#include "threading.hpp"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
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

// A few detached threads for async commands and slow file work. The pool lives until
// the process ends, so no thread is ever joined at exit.
class WorkerPool {
 public:
  WorkerPool() {
    const unsigned count = std::clamp(std::thread::hardware_concurrency(), 2u, 4u);
    for (unsigned i = 0; i < count; ++i) std::thread([this] { work(); }).detach();
  }

  void submit(std::function<void()> task) {
    {
      std::lock_guard lock(m_mutex);
      m_tasks.push_back(std::move(task));
    }
    m_ready.notify_one();
  }

 private:
  void work() {
    while (true) {
      std::function<void()> task;
      {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [this] { return !m_tasks.empty(); });
        task = std::move(m_tasks.front());
        m_tasks.pop_front();
      }
      run_guarded(task, "worker pool");
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_ready;
  std::deque<std::function<void()>> m_tasks;
};

// Deliberately leaked: tasks may still be queued while the process exits.
MainQueue& main_queue() {
  static auto* queue = new MainQueue;
  return *queue;
}

WorkerPool& worker_pool() {
  static auto* pool = new WorkerPool;
  return *pool;
}

}  // namespace

void post_to_main(std::function<void()> task) { main_queue().post(std::move(task)); }

void spawn(std::function<void()> task) { worker_pool().submit(std::move(task)); }

}  // namespace plumea::shell

namespace plumea::shell {

bool is_main_thread() { return g_main_context_is_owner(g_main_context_default()); }

}  // namespace plumea::shell
