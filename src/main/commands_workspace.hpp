#pragma once
// The workspace commands in the command table.

#include "app_state.hpp"
#include "lib/bridge/command_table.hpp"

namespace plumea_lib {

void register_workspace_commands(bridge::CommandTable& table, AppState& state);

}  // namespace plumea_lib
