#pragma once
// The program's own command table, wired from the feature modules' register functions.

#include "app_state.hpp"
#include "lib/bridge/command_table.hpp"

namespace plumea_lib {

bridge::CommandTable build_command_table(AppState& state);

}  // namespace plumea_lib
