#pragma once
// Reading the `items` argument of `sync_todo_reminders` from the parsed page arguments.
// One element that cannot be read refuses the whole argument.

#include <vector>

#include "lib/app_handle.hpp"
#include "lib/result.hpp"
#include "types.hpp"

namespace plumea_lib::reminders {

// The items in array order, or the reason (without line or column) that the bridge
// appends to its invalid-arguments refusal.
Result<std::vector<SyncReminderItem>> read_sync_items(const Json& value);

}  // namespace plumea_lib::reminders
