#pragma once
// The shell's application-information operations: name, version and identifier.

#include "manifest/app_context.hpp"
#include "shell_ops.hpp"

namespace plumea::shell {

void register_app_ops(ShellOps& ops, const manifest::ShellSettings& settings);

}  // namespace plumea::shell
