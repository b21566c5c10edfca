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

// Starts the reminder worker thread. The thread outlives the event loop, so it gets a
// handle that forwards to `app` only until `release_reminder_worker` is called.
Result<void> start_reminder_worker(AppHandle& app, AppState& state);

// After the event loop has ended: the worker stops reaching the application handle.
void release_reminder_worker();

}  // namespace plumea_lib
