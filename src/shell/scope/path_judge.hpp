#pragma once
// How the page's file operations see a path before the scope decides on it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "lib/result.hpp"

namespace plumea::shell {

namespace fs = std::filesystem;

struct JudgedPath {
  // The path the page named, joined to its base folder, without "." or empty names:
  // what the operation acts on and what refusals show.
  fs::path given;
  // Its deepest existing ancestor, canonical, with the missing names appended: what
  // the scope decides on, so a link can never carry a path out of the scope.
  fs::path judged;
  // The entry itself: its folder judged as above, with its own last name. What
  // operations on the name act on (remove, rename), so a link is never replaced by
  // what it points to. Equal to `judged` unless the last name is a link.
  fs::path entry;
  // A name on the way that does not exist is a link to nowhere. Creating through it
  // would land wherever the link points, so operations that create refuse it.
  bool through_dangling_link = false;
};

// "forbidden path: {}"
std::string forbidden_path(const fs::path& path);

// Joins `path` to `base` (an absolute `path` stays as it is) and judges it. A relative
// path without a base, a ".." component or a NUL byte is refused as forbidden.
plumea_lib::Result<JudgedPath> judge_path(std::string_view path, const std::optional<fs::path>& base);

}  // namespace plumea::shell
