#include "plugins.hpp"

#include "shell/dialogs.hpp"
#include "shell/fs/fs_plugin.hpp"
#include "shell/notification_plugin.hpp"

namespace plumea_lib {

// Each module installs its part of the shell in its init: the scope (file-system access
// with run-time grants and the `shell.fs.*`/`shell.path.*` operations), the native
// dialogs (`shell.dialog.*`), the notification sender, and the persistence of granted
// folders, which must come after the scope it restores into.
std::vector<plumea::shell::Plugin> shell_plugins() {
  return {
      {"fs", &plumea::shell::install_fs_plugin},
      {"dialog", &plumea::shell::install_dialogs},
      {"notification", &plumea::shell::install_notification_plugin},
      {"persisted-scope", &plumea::shell::install_persisted_scope},
  };
}

}  // namespace plumea_lib
