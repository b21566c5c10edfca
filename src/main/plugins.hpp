#pragma once
// The shell's four plug-ins, in the order they initialise.

#include <vector>

#include "shell/shell_builder.hpp"

namespace plumea_lib {

std::vector<plumea::shell::Plugin> shell_plugins();

}  // namespace plumea_lib
