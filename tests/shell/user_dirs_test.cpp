/*
 * Checks how per-user folders are derived from environment variables, reading a map in place of
 * the real environment. env_of wraps the map as a lookup, dir passes it to the resolver and
 * flattens the result to text, and the tests compare that text. One test uses absolute XDG values,
 * the other values that must be passed over for the home folder.
 */
#include "user_dirs.hpp"

#include <gtest/gtest.h>

#include <map>

namespace plumea::shell {
namespace {

using plumea_lib::UserDir;

// The lambda owns the map, so the reader outlives the argument. An unset name gives nullopt and an
// empty one gives "", which keeps the two cases apart.
EnvReader env_of(std::map<std::string, std::string> values) {
  return [values = std::move(values)](const char* name) -> std::optional<std::string> {
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
}

// A failure turns into text, so a mismatch prints its reason.
std::string dir(UserDir which, const EnvReader& env) {
  auto resolved = resolve_user_dir(which, "app.plumea.plumea", env);
  return resolved ? resolved->string() : "error: " + resolved.error();
}

TEST(UserDirs, FollowTheXdgVariables) {
  const auto env = env_of({{"HOME", "/home/u"},
                           {"XDG_CONFIG_HOME", "/x/config"},
                           {"XDG_DATA_HOME", "/x/data"},
                           {"XDG_CACHE_HOME", "/x/cache"}});
  EXPECT_EQ(dir(UserDir::config, env), "/x/config/app.plumea.plumea");
  EXPECT_EQ(dir(UserDir::data, env), "/x/data/app.plumea.plumea");
  EXPECT_EQ(dir(UserDir::local_data, env), "/x/data/app.plumea.plumea");
  EXPECT_EQ(dir(UserDir::cache, env), "/x/cache/app.plumea.plumea");
  // The log folder hangs below the data folder and so follows XDG_DATA_HOME.
  EXPECT_EQ(dir(UserDir::log, env), "/x/data/app.plumea.plumea/logs");
}

TEST(UserDirs, FallBackToTheHomeFolderWhenUnsetEmptyOrRelative) {
  for (const auto& env : {env_of({{"HOME", "/home/u"}}),
                          env_of({{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", ""}, {"XDG_DATA_HOME", ""},
                                  {"XDG_CACHE_HOME", ""}}),
                          env_of({{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "rel/config"},
                                  {"XDG_DATA_HOME", "rel"}, {"XDG_CACHE_HOME", "./c"}})}) {
    EXPECT_EQ(dir(UserDir::config, env), "/home/u/.config/app.plumea.plumea");
    EXPECT_EQ(dir(UserDir::data, env), "/home/u/.local/share/app.plumea.plumea");
    EXPECT_EQ(dir(UserDir::local_data, env), "/home/u/.local/share/app.plumea.plumea");
    EXPECT_EQ(dir(UserDir::cache, env), "/home/u/.cache/app.plumea.plumea");
    EXPECT_EQ(dir(UserDir::log, env), "/home/u/.local/share/app.plumea.plumea/logs");
  }
}

}  // namespace
}  // namespace plumea::shell
