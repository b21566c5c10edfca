#pragma once
// A cheap record of when the steps of start-up happen, for finding what holds up the first
// paint. With PLUMEA_START_UP_TIMELINE=1 in the environment each step prints one line to
// standard error ("plumea: start-up timeline: 123.4 ms web view created"), counted from the
// process's start as the kernel saw it; otherwise a step costs one check of a flag read once.

#include <string_view>

namespace plumea::shell {

bool start_up_timeline_enabled();

// Notes that `step` happened now. Any thread.
void start_up_step(std::string_view step);

}  // namespace plumea::shell
