#pragma once
// The reminder commands and the reminder engine's links to the rest of the program: the
// worker started by the setup hook, and the workspace approval and forgetting, which
// reach the engine through the workspace module's hand-off.

#include "app_state.hpp"
#include "lib/app_handle.hpp"
#include "lib/bridge/command_table.hpp"
#include "lib/result.hpp"

namespace plumea_lib {

// Adds the three reminder commands and connects the workspace hand-off to the engine.
void register_reminder_commands(bridge::CommandTable& table, AppState& state);

// Starts the reminder worker thread, with a handle that forwards to `app` until
// `stop_reminder_worker`.
Result<void> start_reminder_worker(AppHandle& app, AppState& state);

// After the event loop has ended, while `app` still exists: the worker finishes a pass
// under way and is joined; nothing reaches the application handle afterwards.
void stop_reminder_worker(AppState& state);

}  // namespace plumea_lib
