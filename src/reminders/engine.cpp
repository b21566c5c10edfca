#include "engine.hpp"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "lib/log.hpp"
#include "reconcile.hpp"
#include "store.hpp"
#include "text.hpp"

namespace plumea_lib::reminders {

namespace fs = std::filesystem;

struct ReminderEngine::Shared {
  explicit Shared(Clock c) : clock(std::move(c)) {}
  std::mutex mutex;
  bool poisoned = false;  // guarded by `mutex`
  EngineInner inner;      // guarded by `mutex`
  Clock clock;

  // The worker thread and its stop request, apart from the records' lock so that a
  // stop never waits for a pass's save.
  std::mutex worker_mutex;
  std::condition_variable worker_wake;
  bool worker_stopping = false;  // guarded by `worker_mutex`
  std::thread worker;            // guarded by `worker_mutex`
};

namespace {

using Records = std::vector<TaskReminderRecord>;

// Holds the engine's lock; leaving by an exception marks the lock poisoned.
template <class SharedState>
class Held {
 public:
  explicit Held(SharedState& shared)
      : m_lock(shared.mutex), m_shared(shared), m_exceptions(std::uncaught_exceptions()) {}
  ~Held() {
    if (std::uncaught_exceptions() > m_exceptions) m_shared.poisoned = true;
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

  bool poisoned() const { return m_shared.poisoned; }
  EngineInner& inner() { return m_shared.inner; }

 private:
  std::unique_lock<std::mutex> m_lock;
  SharedState& m_shared;
  int m_exceptions;
};

// Exceptions never leave the engine: an operation that throws has poisoned the lock on
// its way out and answers the failure as a message.
template <class Body>
auto guarded(Body&& body) -> decltype(body()) {
  try {
    return body();
  } catch (const std::exception& error) {
    return fail(fmt::format("The reminder engine failed: {}", error.what()));
  } catch (...) {
    return fail(std::string("The reminder engine failed"));
  }
}

// Roots are compared component by component, so "/w/" and "/w" are the same root.
bool same_root(const fs::path& a, const fs::path& b) {
  auto ia = a.begin(), ib = b.begin();
  auto skip = [](fs::path::iterator& it, const fs::path::iterator& end) {
    while (it != end && (it->empty() || *it == ".")) ++it;
  };
  while (true) {
    skip(ia, a.end());
    skip(ib, b.end());
    if (ia == a.end() || ib == b.end()) return ia == a.end() && ib == b.end();
    if (*ia != *ib) return false;
    ++ia;
    ++ib;
  }
}

// The same folder, too: a root chosen again after its folder was replaced is another workspace.
bool is_workspace(const EngineInner& inner, const workspace::WorkspaceRoot& root) {
  return inner.workspace && same_root(inner.workspace->path, root.path) && inner.workspace->identity == root.identity;
}

// Every save of the engine goes through here, under the lock. A store file that could not
// be read is moved aside first; while that fails the file is not written over.
void save_locked(EngineInner& inner, const workspace::WorkspaceRoot& root, const ReminderStoreData& store) {
  if (inner.unusable_store_root && same_root(*inner.unusable_store_root, root.path)) {
    auto kept = keep_unusable_store(root);
    if (!kept) {
      log::warn(engine_log_target, "Not writing over the unreadable reminders.json at {}: {}",
                display_path(store_path(root.path)), kept.error());
      return;
    }
    if (*kept) {
      log::warn(engine_log_target, "Kept the unreadable reminders.json at {} as {}",
                display_path(store_path(root.path)),
                display_path(**kept));
    }
    inner.unusable_store_root.reset();
  }
  // A failed save is dropped: the records in memory stay changed, and the next
  // successful save writes them.
  (void)save_store(root, store);
}

// Makes `root` the workspace with its stored records, startup rules applied.
Records adopt_locked(EngineInner& inner, const workspace::WorkspaceRoot& root, Instant now) {
  inner.workspace = root;
  auto loaded = load_store_checked(root);
  inner.unusable_store_root.reset();
  if (loaded.unusable) inner.unusable_store_root = root.path;
  auto outcome = reconcile_startup_records(std::move(loaded.data.reminders), now);
  inner.store.reminders = std::move(outcome.records);
  save_locked(inner, root, inner.store);
  return std::move(outcome.notices);
}

void post_all(AppHandle& app, const Records& notices) {
  for (const auto& notice : notices) ReminderEngine::post_notification(app, notice);
}

}  // namespace

ReminderEngine::ReminderEngine(Clock clock) : m_shared(std::make_shared<Shared>(std::move(clock))) {}

Result<Records> ReminderEngine::get_records(const workspace::WorkspaceRoot& root) const {
  return guarded([&]() -> Result<Records> {
    Held held(*m_shared);
    if (held.poisoned()) return fail(poisoned_lock_message);
    if (is_workspace(held.inner(), root)) return held.inner().store.reminders;
    return load_store(root).reminders;
  });
}

Result<Records> ReminderEngine::set_workspace(AppHandle& app, const workspace::WorkspaceRoot& root) const {
  return guarded([&]() -> Result<Records> {
    Held held(*m_shared);
    if (held.poisoned()) return fail(poisoned_lock_message);
    post_all(app, adopt_locked(held.inner(), root, m_shared->clock()));
    return held.inner().store.reminders;
  });
}

Result<Records> ReminderEngine::sync_reminders(AppHandle& app, const workspace::WorkspaceRoot& root,
                                               const std::vector<SyncReminderItem>& items) const {
  return guarded([&]() -> Result<Records> {
    Held held(*m_shared);
    if (held.poisoned()) return fail(poisoned_lock_message);
    auto& inner = held.inner();
    // The records in memory belong to the engine's workspace. Should the approved root
    // ever differ from it, that root's own records are loaded first, so one workspace's
    // records never land in another's store file.
    if (!is_workspace(inner, root)) post_all(app, adopt_locked(inner, root, m_shared->clock()));
    refresh_local_zone();
    auto outcome = reconcile_sync_items(std::move(inner.store.reminders), items, m_shared->clock());
    inner.store.reminders = std::move(outcome.records);
    save_locked(inner, root, inner.store);
    post_all(app, outcome.notices);
    return inner.store.reminders;
  });
}

void ReminderEngine::clear_workspace() const {
  (void)guarded([&]() -> Result<void> {
    Held held(*m_shared);
    if (held.poisoned()) return {};
    auto& inner = held.inner();
    inner.workspace.reset();
    inner.unusable_store_root.reset();
    inner.store = ReminderStoreData{};
    return {};
  });
}

Result<void> ReminderEngine::dismiss_reminder(const workspace::WorkspaceRoot& root,
                                              std::string_view reminder_id) const {
  return guarded([&]() -> Result<void> {
    Held held(*m_shared);
    if (held.poisoned()) return fail(poisoned_lock_message);
    auto& inner = held.inner();
    const auto now_text = format_instant(m_shared->clock());
    auto dismiss_first = [&](Records& records) {
      for (auto& record : records) {
        if (record.id != reminder_id) continue;
        record.state = ReminderDeliveryState::dismissed;
        record.dismissed_at = now_text;
        return true;
      }
      return false;
    };
    if (is_workspace(inner, root)) {
      if (!dismiss_first(inner.store.reminders)) return fail(fmt::format("Reminder '{}' not found", reminder_id));
      save_locked(inner, root, inner.store);
      return {};
    }
    // Not the engine's workspace (the approved root and the engine disagree): work on
    // that root's own file and leave the records in memory alone.
    auto loaded = load_store_checked(root);
    if (!dismiss_first(loaded.data.reminders)) return fail(fmt::format("Reminder '{}' not found", reminder_id));
    loaded.data.version = 0;
    (void)save_store(root, loaded.data);
    return {};
  });
}

void ReminderEngine::post_notification(AppHandle& app, const TaskReminderRecord& record) {
  std::string title;
  std::string body;
  if (record.is_overdue_notice) {
    title = fmt::format("Overdue: {}", record.task_title);
    body = fmt::format("Task in '{}' was due on {} at {}", record.list_title, record.date, record.time);
  } else {
    title = fmt::format("Reminder: {}", record.task_title);
    body = fmt::format("Task in '{}' is due now", record.list_title);
  }
  try {
    app.notify(std::move(title), std::move(body));
  } catch (const std::exception& error) {
    log::warn(engine_log_target, "Failed to deliver native notification: {}", error.what());
  } catch (...) {
    log::warn(engine_log_target, "Failed to deliver native notification: {}", "unknown error");
  }
  try {
    app.emit(reminder_delivered_event, to_json(record));
  } catch (...) {
    // The page may be gone; the event is only informative.
  }
}

std::vector<TaskReminderRecord> ReminderEngine::deliver_due(Instant now) const {
  auto delivered = guarded([&]() -> Result<Records> {
    Held held(*m_shared);
    if (held.poisoned()) return Records{};
    auto& inner = held.inner();
    Records due;
    std::string now_text;
    for (auto& record : inner.store.reminders) {
      if (record.state != ReminderDeliveryState::scheduled) continue;
      const auto trigger = parse_instant(record.trigger_at_utc);
      if (!trigger || !is_due(*trigger, now)) continue;
      if (now_text.empty()) now_text = format_instant(now);
      record.state = ReminderDeliveryState::delivered;
      record.delivered_at = now_text;
      record.is_overdue_notice = false;
      due.push_back(record.clone());
    }
    if (!due.empty() && inner.workspace) save_locked(inner, *inner.workspace, inner.store);
    return due;
  });
  return delivered ? std::move(*delivered) : Records{};
}

Result<void> ReminderEngine::start_worker(AppHandle& app, WorkerOptions options) const {
  std::lock_guard worker_lock(m_shared->worker_mutex);
  if (m_shared->worker.joinable() || m_shared->worker_stopping) return {};
  try {
    m_shared->worker = std::thread([engine = *this, &app, options] {
      Shared& shared = *engine.m_shared;
      while (true) {
        {
          std::unique_lock lock(shared.worker_mutex);
          if (shared.worker_wake.wait_for(lock, options.interval, [&] { return shared.worker_stopping; })) return;
        }
        try {
          // Posting happens here, after `deliver_due` has released the lock.
          for (const auto& record : engine.deliver_due(shared.clock())) post_notification(app, record);
        } catch (...) {
          // A pass that fails leaves the next one to try again.
        }
      }
    });
  } catch (const std::system_error&) {
    return fail("failed to spawn thread");
  }
  return {};
}

void ReminderEngine::stop_worker() const {
  std::thread worker;
  {
    std::lock_guard lock(m_shared->worker_mutex);
    m_shared->worker_stopping = true;
    worker = std::move(m_shared->worker);
  }
  m_shared->worker_wake.notify_all();
  // A pass under way finishes first; the thread holds its own handle to the engine, so
  // it never outlives the state it works on.
  if (worker.joinable()) worker.join();
}

void ReminderEngine::with_inner(const std::function<void(EngineInner&)>& inspect) const {
  Held held(*m_shared);
  inspect(held.inner());
}

}  // namespace plumea_lib::reminders
