#pragma once
// The notification plug-in: installs the D-Bus notification sender as the shell's
// `NotificationSender`, so `ShellApp::notify` hands every notification to its thread.

#include "lib/result.hpp"
#include "shell_app.hpp"

namespace plumea::shell {

plumea_lib::Result<void> install_notification_plugin(ShellApp& app);

}  // namespace plumea::shell
