#pragma once
// The page's native open dialog (`shell.dialog.open`): a GtkFileChooserNative parented
// to the window `main`, for one folder, several files, or one file. Every pick is
// granted to the page's file-system scope before it is returned, and picked folders
// are remembered as chosen by the user (which workspace approval asks for).
//
// Tests only: with PLUMEA_AUTOMATION=1, a non-empty PLUMEA_AUTOMATION_PICK answers the
// dialog without showing it (one path, or several separated by newlines; "cancel" is
// a cancelled dialog).

#include "lib/result.hpp"
#include "shell_app.hpp"

namespace plumea::shell {

plumea_lib::Result<void> install_dialogs(ShellApp& app);

}  // namespace plumea::shell
