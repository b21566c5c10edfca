#include "commands.hpp"

namespace plumea_lib {

// Each feature module adds one register call here; a command that is not registered
// answers "Command {} not found".
bridge::CommandTable build_command_table(AppState& state) {
  bridge::CommandTable table;
  (void)state;
  return table;
}

}  // namespace plumea_lib
