/*
 * Runs at exit, ending the reminder worker before the HTTP transfers.
 */
#include "shutdown.hpp"

#include "commands_reminders.hpp"
#include "openai/client/http.hpp"

namespace plumea_lib {

void stop_background_work(AppState& state) {
  stop_reminder_worker(state);
  openai::client::stop_all_transfers();
}

}  // namespace plumea_lib
