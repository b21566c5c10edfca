#pragma once
// Builds and runs the shell: plug-ins initialised in registration order, the window-event
// handler, the command dispatcher and the setup hook, then the GTK event loop.

#include <functional>
#include <string>
#include <vector>

#include "lib/result.hpp"
#include "manifest/app_context.hpp"
#include "shell_app.hpp"

namespace plumea::shell {

struct Plugin {
  std::string name;
  // Runs on the main thread when the shell is built, before the event loop runs (so before
  // the page can call anything). The main view has already started loading by then.
  std::function<plumea_lib::Result<void>(ShellApp& app)> init;
};

// Called once on the main thread after the plug-ins, while the main view's web process is
// still starting (so it does not hold up the page), before the event loop runs.
using SetupHook = std::function<plumea_lib::Result<void>(ShellApp& app)>;

// Called once on the main thread after the event loop has ended, while the application
// still exists: the program stops the threads of its own that reach it.
using ExitHook = std::function<void(ShellApp& app)>;

class ShellBuilder {
 public:
  ShellBuilder& plugin(Plugin plugin);
  ShellBuilder& on_window_event(WindowEventHandler handler);
  ShellBuilder& invoke_handler(CommandDispatcher dispatcher);
  ShellBuilder& setup(SetupHook hook);
  ShellBuilder& on_exit(ExitHook hook);

  // Runs the event loop until an exit is requested and returns the requested status;
  // then, in this order, the exit hook runs, the worker pools drain and the application
  // goes, so no thread of the shell outlives it;
  // a failure to start (no display, a plug-in, a window, the setup hook) is returned
  // as a message naming the step and its cause.
  plumea_lib::Result<int> run(manifest::AppContext context);

 private:
  std::vector<Plugin> m_plugins;
  WindowEventHandler m_on_window_event;
  CommandDispatcher m_dispatcher;
  SetupHook m_setup;
  ExitHook m_on_exit;
};

}  // namespace plumea::shell
