#include "commands.hpp"

#include "commands_openai.hpp"
#include "commands_reminders.hpp"
#include "commands_workspace.hpp"
#include "shell/threading.hpp"

namespace plumea_lib {

// Each feature module adds one register call here; a command that is not registered
// answers "Command {} not found".
bridge::CommandTable build_command_table(AppState& state) {
  bridge::CommandTable table;
  register_workspace_commands(table, state);
  register_reminder_commands(table, state);
  register_openai_commands(table, state);
  return table;
}

bool dispatch_command(const bridge::CommandTable& table, const std::string& name, bridge::Payload payload,
                      AppHandle& app, bridge::Responder respond) {
  return table.dispatch(
      name, std::move(payload), &app, [](std::function<void()> task) { plumea::shell::spawn(std::move(task)); },
      std::move(respond), [](std::function<void()> task) { plumea::shell::spawn_exchange(std::move(task)); },
      [](std::function<void()> task) { plumea::shell::spawn_ordered(std::move(task)); });
}

}  // namespace plumea_lib
