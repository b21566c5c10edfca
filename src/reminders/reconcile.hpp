#pragma once
// The two rules by which a workspace's reminder records change: merging the page's
// complete set of to-do items into them, and turning reminders that fell due while no
// workspace was open into overdue notices. Pure: `now` comes from the caller, and
// nothing here reads a clock (beyond the due-instant fallback), a file or a lock.

#include <string_view>
#include <vector>

#include "time.hpp"
#include "types.hpp"

namespace plumea_lib::reminders {

inline constexpr std::string_view reconcile_log_target = "plumea_lib::reminders::reconcile";

struct ReconcileOutcome {
  std::vector<TaskReminderRecord> records;  // the complete new list
  std::vector<TaskReminderRecord> notices;  // copies of the records that became overdue notices, in order
};

ReconcileOutcome reconcile_sync_items(std::vector<TaskReminderRecord> records, const std::vector<SyncReminderItem>& items,
                                      Instant now);

ReconcileOutcome reconcile_startup_records(std::vector<TaskReminderRecord> records, Instant now);

}  // namespace plumea_lib::reminders
