#pragma once
// The program's own command table, wired from the feature modules' register functions.

#include "app_state.hpp"
#include "lib/bridge/command_table.hpp"

namespace plumea_lib {

bridge::CommandTable build_command_table(AppState& state);

// The one dispatcher the shell hands every call of the page's own commands to: takes the
// call when the table names it (sync commands answer before it returns, async ones run
// on the worker pool), or returns false for the shell's "Command {} not found".
bool dispatch_command(const bridge::CommandTable& table, const std::string& name, bridge::Payload payload,
                      AppHandle& app, bridge::Responder respond);

}  // namespace plumea_lib
