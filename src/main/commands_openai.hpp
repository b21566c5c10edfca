#pragma once
// The nine AI commands. The key commands, `openai_save_image` and
// `openai_cancel_stream` are synchronous; the key test, text, streamed text and image
// requests run on the worker pool, so waiting for the service never blocks the window.

#include "app_state.hpp"
#include "lib/bridge/command_table.hpp"

namespace plumea_lib {

void register_openai_commands(bridge::CommandTable& table, AppState& state);

}  // namespace plumea_lib
