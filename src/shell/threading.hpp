#pragma once
// Threads of the shell. GTK and WebKit are touched only on the main thread: work done
// elsewhere comes back through `post_to_main`. Blocking or slow work (async commands,
// large file operations) goes to the worker pool through `spawn`.

#include <functional>

namespace plumea::shell {

// Runs `task` on the GLib main loop's thread, in posting order. Callable from any thread.
void post_to_main(std::function<void()> task);

// Runs `task` on the shell's small worker pool. Callable from any thread.
void spawn(std::function<void()> task);

}  // namespace plumea::shell

namespace plumea::shell {

// Whether the caller runs on the thread of the GLib main loop.
bool is_main_thread();

}  // namespace plumea::shell
