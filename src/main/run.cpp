/*
 * Assembles the process in a fixed sequence: environment, shared state and command table, shell
 * callbacks, start-up record, event loop. The environment comes first because building the record
 * already starts a thread. A failed environment fix, record build or shell run leaves through
 * `fail_start_up`, which gives the process its exit status.
 */
#include "run.hpp"

#include <cstdio>
#include <string>

#include "app_state.hpp"
#include "commands.hpp"
#include "commands_reminders.hpp"
#include "environment.hpp"
#include "plugins.hpp"
#include "setup.hpp"
#include "shutdown.hpp"
#include "shell/shell_builder.hpp"
#include "shell/start_up_timeline.hpp"
#include "start_up_record.hpp"

namespace plumea_lib {

namespace shell = plumea::shell;

namespace {

int fail_start_up(const std::string& message) {
  std::fprintf(stderr, "plumea: %s\n", message.c_str());
  return startup_failure_status;
}

}  // namespace

int run() {
  shell::start_up_step("main entered");
  // 1. Before any other thread exists.
  if (auto fixed = fix_environment_for_packaged_runs(); !fixed) return fail_start_up(fixed.error());

  // 2-5. The shared state and the command table outlive the event loop: async tasks
  // may still use them while the process exits, so they are never destroyed.
  static AppState* const state = new AppState;
  shell::ShellBuilder builder;
  for (auto& plugin : shell_plugins()) builder.plugin(std::move(plugin));
  // Needs `state` to exist already: handlers in the table keep references into it, such as the
  // reminder engine and the workspace.
  static const bridge::CommandTable* const commands = new bridge::CommandTable(build_command_table(*state));

  // 6-8.
  builder.on_window_event(&hide_on_close);
  builder.invoke_handler([](const std::string& name, bridge::Payload payload, AppHandle& app,
                            bridge::Responder respond) {
    // Nothing is captured, since `commands` and `state` have static storage and can be named
    // directly in the callbacks.
    return dispatch_command(*commands, name, std::move(payload), app, std::move(respond));
  });
  builder.setup([](shell::ShellApp& app) { return setup_app(app, *state); });
  builder.on_exit([](shell::ShellApp&) { stop_background_work(*state); });

  // 9.
  auto context = build_start_up_record(plumea::manifest::embedded_asset_table());
  if (!context) return fail_start_up(context.error());

  shell::start_up_step("start-up record built");
  // 10.
  auto status = builder.run(std::move(*context));
  if (!status) return fail_start_up(status.error());
  return *status;
}

}  // namespace plumea_lib
