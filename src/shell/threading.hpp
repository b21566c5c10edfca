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
