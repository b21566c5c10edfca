#include "setup.hpp"

#include <chrono>

#include <fmt/format.h>

#include "commands_reminders.hpp"
#include "shell/start_up_timeline.hpp"

namespace plumea_lib {

namespace shell = plumea::shell;

namespace {

Result<shell::Menu> tray_menu() {
  auto show = shell::create_menu_item("show", "Show Plumea", true, std::nullopt);
  if (!show) return fail(fmt::format("the menu item show could not be created: {}", show.error()));
  auto quit = shell::create_menu_item("quit", "Quit Plumea", true, std::nullopt);
  if (!quit) return fail(fmt::format("the menu item quit could not be created: {}", quit.error()));
  auto menu = shell::create_menu({std::move(*show), std::move(*quit)});
  if (!menu) return fail(fmt::format("the tray menu could not be created: {}", menu.error()));
  return std::move(*menu);
}

}  // namespace

Result<void> setup_app(shell::ShellApp& app, AppState& state) {
  // The reminder worker starts here, before the tray exists.
  if (auto started = start_reminder_worker(app, state); !started) {
    return fail(fmt::format("the reminder worker could not be started: {}", started.error()));
  }

  shell::start_up_step("reminder worker started");
  PLUMEA_TRY(menu, tray_menu());
  auto tray = app.create_tray_icon(menu, "Plumea", app.default_window_icon(), &on_tray_menu);
  if (!tray) return fail(fmt::format("the tray icon could not be created: {}", tray.error()));
  shell::start_up_step("tray created");
  return {};
}

void on_tray_menu(shell::ShellApp& app, const shell::MenuEvent& event) {
  if (event.id == "show") {
    if (shell::Window* window = app.window("main")) {
      (void)window->show();
      (void)window->focus();  // asked for even when showing failed
    }
  } else if (event.id == "quit") {
    // An autosave may still wait for its pause: the page writes it first. A page that does not
    // answer within 3 s is taken as hung; one that said it is writing gets 30 s to finish.
    app.request_exit_after_page(0, {.for_answer = std::chrono::seconds(3), .for_writing = std::chrono::seconds(30)});
  }
}

void hide_on_close(shell::Window& window, shell::WindowEvent& event) {
  if (event.kind != shell::WindowEvent::Kind::close_requested) return;
  event.prevent_close();
  (void)window.hide();
}

}  // namespace plumea_lib
