#include "shell_builder.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include <gtk/gtk.h>

#include <fmt/format.h>

#include "automation.hpp"
#include "lib/log.hpp"
#include "main_loop_probe.hpp"
#include "start_up_timeline.hpp"
#include "threading.hpp"

namespace plumea::shell {

ShellBuilder& ShellBuilder::plugin(Plugin plugin) {
  m_plugins.push_back(std::move(plugin));
  return *this;
}

ShellBuilder& ShellBuilder::on_window_event(WindowEventHandler handler) {
  m_on_window_event = std::move(handler);
  return *this;
}

ShellBuilder& ShellBuilder::invoke_handler(CommandDispatcher dispatcher) {
  m_dispatcher = std::move(dispatcher);
  return *this;
}

ShellBuilder& ShellBuilder::setup(SetupHook hook) {
  m_setup = std::move(hook);
  return *this;
}

ShellBuilder& ShellBuilder::on_exit(ExitHook hook) {
  m_on_exit = std::move(hook);
  return *this;
}

namespace {

// How long quitting waits for the worker pools to finish what they hold (the page's
// last writes among it).
constexpr std::chrono::milliseconds quit_wait_limit{5000};
// The status of a run that failed to start, as the program's start-up reports it.
constexpr int startup_failure_status = 101;

}  // namespace

plumea_lib::Result<int> ShellBuilder::run(manifest::AppContext context) {
  close_inspector_unless_automated();
  if (!gtk_init_check(nullptr, nullptr)) {
    return plumea_lib::fail(std::string("cannot open a display (is DISPLAY or WAYLAND_DISPLAY set?)"));
  }
  start_up_step("toolkit started");
  start_main_loop_probe();

  ShellApp app(std::move(context), std::move(m_dispatcher), std::move(m_on_window_event));
  // The view starts loading first. The web process then takes a few hundred milliseconds to come
  // up, during which this thread has nothing else to do: the plug-ins and the setup hook (the
  // tray, the reminder worker) run in that time, so they never hold up the page. Nothing the
  // page asks for can arrive before the loop runs.
  std::optional<std::string> failure;
  try {
    if (auto created = app.create_windows(); !created) return plumea_lib::fail(created.error());
    for (auto& plugin : m_plugins) {
      auto ready = plugin.init ? plugin.init(app) : plumea_lib::Result<void>{};
      if (!ready) {
        return plumea_lib::fail(fmt::format("the {} plug-in failed to initialise: {}", plugin.name, ready.error()));
      }
    }
    start_up_step("plug-ins installed");
    if (m_setup) {
      if (auto done = m_setup(app); !done) failure = fmt::format("the setup hook failed: {}", done.error());
    }
  } catch (const std::exception& error) {
    failure = fmt::format("start-up failed: {}", error.what());
  }
  start_up_step("setup hook done");

  if (!failure) gtk_main();
  // Pool tasks hold the application: the program's own threads stop first (they may
  // feed the pools), then queued work runs to its end (the page's last writes among it).
  if (m_on_exit) m_on_exit(app);
  if (!drain_worker_pools(quit_wait_limit)) {
    // A worker is still held by the system (a disk or a network folder that stopped
    // answering): quitting does not wait for it. Its task uses the application, which
    // is destroyed on return, so the process ends right here.
    plumea_lib::log::warn("plumea::shell", "A file or network task was still running {} s after quitting; "
                          "Plumea ends without it.", quit_wait_limit.count() / 1000);
    std::fflush(nullptr);
    std::_Exit(failure ? startup_failure_status : app.exit_status());
  }
  if (failure) return plumea_lib::fail(*failure);
  return app.exit_status();
}

}  // namespace plumea::shell
