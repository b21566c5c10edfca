#pragma once
// Operations that exist only under automation (PLUMEA_AUTOMATION=1), so the end-to-end
// suite can drive the native-to-page transport without a feature that streams:
//   shell.automation.channel_echo {channel, messages}: sends every element of
//     `messages` on the channel from a worker thread, replies their count;
//   shell.automation.emit {event, payload}: emits the event, replies null.

#include <string_view>

#include "shell_ops.hpp"

namespace plumea::shell {

inline constexpr std::string_view automation_op_prefix = "shell.automation.";

void register_automation_ops(ShellOps& ops);

}  // namespace plumea::shell
