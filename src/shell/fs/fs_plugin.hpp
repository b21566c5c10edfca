#pragma once
// The file-system plug-in and the persistence of its grants, as the shell's start-up
// installs them. Main thread, before any window exists.

#include <memory>

#include "lib/result.hpp"
#include "shell/scope/fs_scope.hpp"
#include "shell/shell_app.hpp"

namespace plumea::shell {

// Builds the scope from the manifest's global patterns, makes it the application
// handle's file scope and registers the page's file and path operations.
plumea_lib::Result<void> install_fs_plugin(ShellApp& app);

// Restores the grants of earlier runs into the installed scope, then grants the
// app-storage root's sidecar folder (<data>/workspace/.plumea), which the page's
// fallback storage needs and no wildcard of the global scope reaches.
plumea_lib::Result<void> install_persisted_scope(ShellApp& app);

// The scope installed by `install_fs_plugin` (null before), for the dialogs.
std::shared_ptr<FsScope> installed_fs_scope();

}  // namespace plumea::shell
