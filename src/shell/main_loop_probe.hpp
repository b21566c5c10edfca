#pragma once
// A watch on the main thread for finding what holds it. With PLUMEA_MAIN_LOOP_PROBE=1 in
// the environment a 5 ms timer runs on the main loop, and each time it fires late by more
// than a few milliseconds one line goes to standard error ("plumea: main loop held 23.4 ms"):
// the loop could run nothing else for that long. Off, it costs one look at the environment.

namespace plumea::shell {

// Starts the watch when the environment asks for it. Main thread, once the toolkit runs.
void start_main_loop_probe();

}  // namespace plumea::shell
