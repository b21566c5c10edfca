#pragma once
// The reminder engine: the single owner of the open workspace's reminder records, held
// in memory behind one lock. Copies of a `ReminderEngine` are handles to the same state.
//
// Every operation but `post_notification` takes the lock for its whole run, including
// the store file's reading and writing, so saves never overtake one another. The
// callers never hold the lock of `ApprovedWorkspace` while they call in. A notification
// is only handed to the application handle, which never waits for the notification
// service, so posting under the lock is safe.
//
// A C++ mutex does not poison itself when its holder fails; the engine models that: an
// exception escaping an operation while it holds the lock marks the lock poisoned for
// the rest of the process, and later operations refuse to run.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "lib/app_handle.hpp"
#include "lib/result.hpp"
#include "time.hpp"
#include "types.hpp"
#include "workspace/guard.hpp"

namespace plumea_lib::reminders {

inline constexpr std::string_view engine_log_target = "plumea_lib::reminders::engine";
inline constexpr std::string_view reminder_delivered_event = "plumea://reminder-delivered";
inline constexpr const char* poisoned_lock_message = "poisoned lock: another task failed inside";

// The state behind the engine's lock.
struct EngineInner {
  ReminderStoreData store;  // `version` stays 0
  std::optional<workspace::WorkspaceRoot> workspace;
  // A root whose store file could not be read or parsed when it was loaded: the file is
  // moved aside before the first save writes over it.
  std::optional<std::filesystem::path> unusable_store_root;
};

struct WorkerOptions {
  // Slept before every pass, the first one included.
  std::chrono::milliseconds interval{5000};
};

class ReminderEngine {
 public:
  // `clock` gives the current instant for every operation (tests inject their own).
  explicit ReminderEngine(Clock clock = system_now);

  // The records of `root`: from memory when it is the engine's workspace, else read from
  // its store file (nothing kept).
  Result<std::vector<TaskReminderRecord>> get_records(const workspace::WorkspaceRoot& root) const;

  // Makes `root` the engine's workspace: loads its store, turns scheduled reminders that
  // fell due into overdue notices, saves, and posts each notice.
  Result<std::vector<TaskReminderRecord>> set_workspace(AppHandle& app, const workspace::WorkspaceRoot& root) const;

  // Reconciles the page's items with the records, saves, and posts each overdue notice.
  Result<std::vector<TaskReminderRecord>> sync_reminders(AppHandle& app, const workspace::WorkspaceRoot& root,
                                                         const std::vector<SyncReminderItem>& items) const;

  // Forgets the workspace and its records in memory; the store file is left alone.
  void clear_workspace() const;

  // Marks the first record with this id dismissed and saves; "Reminder '{}' not found".
  Result<void> dismiss_reminder(const workspace::WorkspaceRoot& root, std::string_view reminder_id) const;

  // Shows the record's desktop notification and emits "plumea://reminder-delivered".
  // Takes no lock and never waits.
  static void post_notification(AppHandle& app, const TaskReminderRecord& record);

  // Starts the worker thread, which delivers reminders as they fall due, until
  // `stop_worker`. `app` must outlive the worker. Fails with "failed to spawn thread".
  // Starting a second time, or after a stop, does nothing.
  Result<void> start_worker(AppHandle& app, WorkerOptions options = {}) const;

  // Ends the worker: a pass under way finishes, no other starts, and the thread is
  // joined before this returns. Safe without a worker and more than once.
  void stop_worker() const;

  // One worker pass at `now`: delivers every scheduled record that is due and saves,
  // under the lock. Answers copies of the delivered records, which the caller posts
  // after the lock is released. A poisoned lock gives an empty list.
  std::vector<TaskReminderRecord> deliver_due(Instant now) const;

  // Runs `inspect` under the engine's lock, as an operation would; an exception escaping
  // it poisons the lock and is passed on. For tests and diagnostics.
  void with_inner(const std::function<void(EngineInner&)>& inspect) const;

 private:
  struct Shared;
  std::shared_ptr<Shared> m_shared;
};

}  // namespace plumea_lib::reminders
