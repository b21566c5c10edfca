#pragma once
// The setup hook, the tray menu's handler and the window-event handler of the program.

#include "app_state.hpp"
#include "lib/result.hpp"
#include "shell/shell_app.hpp"
#include "shell/tray.hpp"
#include "shell/window.hpp"

namespace plumea_lib {

// Once, on the main thread, after the window `main` exists: starts the reminder worker,
// then puts the tray icon with its show/quit menu in place.
Result<void> setup_app(plumea::shell::ShellApp& app, AppState& state);

// `show` brings the window `main` back and focuses it; `quit` ends the program with 0.
void on_tray_menu(plumea::shell::ShellApp& app, const plumea::shell::MenuEvent& event);

// Closing a window only hides it; the tray menu is the way back and the way out.
void hide_on_close(plumea::shell::Window& window, plumea::shell::WindowEvent& event);

}  // namespace plumea_lib
