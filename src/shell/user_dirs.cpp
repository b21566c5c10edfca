/*
 * Turns a kind of per-user folder and an application identifier into a path, without touching the
 * disk. resolve_user_dir picks the variable and its fallback, base_dir decides whether the
 * variable's value counts, and home_dir supplies the root when it does not. When no home is found
 * either, base_dir puts the variable's name in front of home_dir's message, and the caller gets
 * that text.
 */
#include "user_dirs.hpp"

#include <cstdlib>

#include <fmt/format.h>
#include <pwd.h>
#include <unistd.h>

namespace plumea::shell {

namespace fs = std::filesystem;
using plumea_lib::UserDir;

std::optional<std::string> read_process_env(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

namespace {

plumea_lib::Result<fs::path> home_dir(const EnvReader& env) {
  if (auto home = env("HOME"); home && !home->empty()) return fs::path(*home);
  // An empty HOME lands here too. The passwd entry is static storage that a later lookup may
  // overwrite, so its folder is copied into a path at once.
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir) {
    return fs::path(entry->pw_dir);
  }
  return plumea_lib::fail(std::string("no home folder is known (HOME is not set)"));
}

// The base-directory scheme ignores relative values: they count as unset.
plumea_lib::Result<fs::path> base_dir(const EnvReader& env, const char* variable, const char* home_relative) {
  if (auto value = env(variable); value && !value->empty() && fs::path(*value).is_absolute()) {
    return fs::path(*value);
  }
  auto home = home_dir(env);
  if (!home) {
    return plumea_lib::fail(fmt::format("{} is not set and {}", variable, home.error()));
  }
  return *home / home_relative;
}

}  // namespace

plumea_lib::Result<fs::path> resolve_user_dir(UserDir which, std::string_view identifier, const EnvReader& env) {
  const fs::path id{std::string(identifier)};
  switch (which) {
    case UserDir::config: {
      PLUMEA_TRY(base, base_dir(env, "XDG_CONFIG_HOME", ".config"));
      return base / id;
    }
    case UserDir::data:
    case UserDir::local_data: {
      PLUMEA_TRY(base, base_dir(env, "XDG_DATA_HOME", ".local/share"));
      return base / id;
    }
    case UserDir::cache: {
      PLUMEA_TRY(base, base_dir(env, "XDG_CACHE_HOME", ".cache"));
      return base / id;
    }
    case UserDir::log: {
      // With XDG_DATA_HOME unset, HOME=/home/u and the identifier app, this gives
      // /home/u/.local/share/app/logs.
      PLUMEA_TRY(base, base_dir(env, "XDG_DATA_HOME", ".local/share"));
      return base / id / "logs";
    }
  }
  return plumea_lib::fail(std::string("unknown per-user folder"));
}

}  // namespace plumea::shell
