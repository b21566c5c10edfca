#pragma once
// The end of a run: the program's own threads that reach the application stop before
// the shell drains its worker pools and the application goes.

#include "app_state.hpp"

namespace plumea_lib {

// In order: the reminder worker is joined; then every exchange with the AI service,
// streams included, stops at its next poll, so the tasks that run them end promptly.
void stop_background_work(AppState& state);

}  // namespace plumea_lib
