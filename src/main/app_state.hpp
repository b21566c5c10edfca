#pragma once
// The shared-state objects of the run: one object per type, created at start-up before
// the shell is built and handed to the command handlers that ask for them. Lives until
// the process ends.
//
// Members are added by their owners: `workspace` (plumea_lib::workspace::ApprovedWorkspace)
// and `engine` (plumea_lib::reminders::ReminderEngine).

#include "reminders/engine.hpp"
#include "workspace/state.hpp"

namespace plumea_lib {

struct AppState {
  workspace::ApprovedWorkspace workspace;
  // Created empty (no workspace, no records); the setup hook starts its worker.
  reminders::ReminderEngine engine;
};

}  // namespace plumea_lib
