#pragma once
// Threads of the shell. GTK and WebKit are touched only on the main thread: work done
// elsewhere comes back through `post_to_main`. Blocking or slow work goes to a worker
// pool: file work (`spawn`), network exchanges (`spawn_exchange`), which may wait on the
// network for minutes and so never hold up the page's file operations, and work that must
// keep its order (`spawn_ordered`).

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace plumea::shell {

// Runs `task` on the GLib main loop's thread, in posting order. Callable from any thread.
void post_to_main(std::function<void()> task);

// Whether the caller runs on the thread of the GLib main loop.
bool is_main_thread();

// Runs `task` on the file-work pool. Callable from any thread.
void spawn(std::function<void()> task);

// Runs `task` on the pool of network exchanges. Callable from any thread.
void spawn_exchange(std::function<void()> task);

// Runs tasks one at a time on a thread of their own, in the order they were given.
void spawn_ordered(std::function<void()> task);

// At exit, once the main loop has ended: both pools stop taking tasks, run what is
// queued, and their threads are joined. Stop long exchanges before calling this. False
// when a thread was still busy after `limit` (a file system that stopped answering, say):
// it is left running, and the caller ends the process without waiting for it.
bool drain_worker_pools(std::chrono::milliseconds limit);

// Threads started on demand, up to a bound, and joined by `drain`.
class WorkerPool {
 public:
  explicit WorkerPool(unsigned max_threads);
  ~WorkerPool();  // drains
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues `task`; false (and the task dropped) once the pool drains.
  bool submit(std::function<void()> task);
  // Stops taking tasks, lets the threads run every queued task, and joins them.
  void drain();
  // The same, waiting at most `limit` for the threads to end. False when one was still
  // busy then: every thread is left to run on its own (the pool must outlive them).
  bool drain_within(std::chrono::milliseconds limit);

 private:
  void work();

  const unsigned m_max_threads;
  std::mutex m_mutex;
  std::condition_variable m_ready;
  std::condition_variable m_ended;
  std::deque<std::function<void()>> m_tasks;
  std::vector<std::thread> m_threads;
  unsigned m_idle = 0;
  unsigned m_live = 0;  // threads that have not left `work` yet
  bool m_closing = false;
};

}  // namespace plumea::shell
