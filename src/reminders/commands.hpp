#pragma once
// The three reminder commands. Each first asks for the approved workspace root (the
// caller passes how: the reminders module does not know the workspace module) and
// answers its failure unchanged; then it enters the engine with that root.

#include <filesystem>
#include <functional>

#include "engine.hpp"
#include "lib/bridge/command_table.hpp"

namespace plumea_lib::reminders {

// The approved root, or "No workspace folder has been chosen yet." and the like. It must
// release its own lock before answering, so the engine's lock is never taken under it.
using RootSource = std::function<Result<workspace::WorkspaceRoot>()>;

// `items`: array of sync items; replies the engine's whole record list.
bridge::Outcome sync_todo_reminders(const bridge::Args& args, AppHandle& app, const RootSource& root,
                                    const ReminderEngine& engine);
// No page arguments; replies the records of the approved workspace.
bridge::Outcome get_reminder_records(const bridge::Args& args, const RootSource& root, const ReminderEngine& engine);
// `reminderId`: text; replies null.
bridge::Outcome dismiss_reminder(const bridge::Args& args, const RootSource& root, const ReminderEngine& engine);

}  // namespace plumea_lib::reminders
