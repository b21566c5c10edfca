#pragma once
// Start-up: the one sequence from process entry to the running event loop.

namespace plumea_lib {

// Exit status of the program: 0 after `quit`, 101 after any start-up failure (with a
// message on standard error). Does not return while the program runs.
int run();

inline constexpr int startup_failure_status = 101;

}  // namespace plumea_lib
