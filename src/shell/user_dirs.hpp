#pragma once
// The per-user folders, named after the application identifier, following the XDG
// base-directory variables. Nothing here creates a folder.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "lib/app_handle.hpp"
#include "lib/result.hpp"

namespace plumea::shell {

// Reads one environment variable; injectable so the rules can be tested without
// touching the process environment.
using EnvReader = std::function<std::optional<std::string>(const char* name)>;

std::optional<std::string> read_process_env(const char* name);

plumea_lib::Result<std::filesystem::path> resolve_user_dir(plumea_lib::UserDir which, std::string_view identifier,
                                                           const EnvReader& env = read_process_env);

}  // namespace plumea::shell
