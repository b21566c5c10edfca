#include "path_judge.hpp"

#include <sys/stat.h>

#include <vector>

#include <fmt/format.h>

#include "workspace/path_limits.hpp"
#include "workspace/sys.hpp"
#include "workspace/text.hpp"

namespace plumea::shell {

namespace sys = plumea_lib::workspace::sys;
using plumea_lib::fail;
using plumea_lib::workspace::existing_prefix;
using plumea_lib::workspace::joined_prefix;

std::string forbidden_path(const fs::path& path) {
  return fmt::format("forbidden path: {}", plumea_lib::workspace::display_echo(path.native()));
}

namespace {

// The deepest existing ancestor, canonical, with the missing names appended. Only the
// first missing name can be an entry of its own (a dangling link): below it nothing
// resolves at all.
plumea_lib::Result<fs::path> judged_form(const fs::path& given, bool* through_dangling_link) {
  const fs::path top("/");
  std::vector<std::string> names;
  for (const auto& part : given.relative_path()) names.push_back(part.native());
  auto found = existing_prefix(top, names);
  if (!found) return fail(forbidden_path(given));
  if (through_dangling_link && *found < names.size() && sys::link_status(joined_prefix(top, names, *found + 1))) {
    *through_dangling_link = true;
  }
  auto canonical = sys::canonicalize(joined_prefix(top, names, *found));
  if (!canonical) return fail(forbidden_path(given));
  fs::path judged = std::move(*canonical);
  for (std::size_t i = *found; i < names.size(); ++i) judged /= names[i];
  return judged;
}

}  // namespace

plumea_lib::Result<JudgedPath> judge_path(std::string_view path, const std::optional<fs::path>& base) {
  fs::path raw(std::string{path});
  fs::path joined = base ? *base / raw : raw;
  if (path.find('\0') != std::string_view::npos || !joined.is_absolute()) return fail(forbidden_path(joined));
  PLUMEA_TRY_VOID(plumea_lib::workspace::ensure_path_fits(joined.native()));

  fs::path given = "/";
  for (const auto& part : joined.relative_path()) {
    const std::string& name = part.native();
    if (name == "..") return fail(forbidden_path(joined));
    if (name.empty() || name == ".") continue;
    given /= part;
  }

  JudgedPath result{given, {}, {}, false};
  if (!given.has_parent_path() || given.parent_path() == given) {
    result.judged = result.entry = given;
    return result;
  }
  // The folder is made canonical once, and both forms come from that one answer: two
  // separate walks could each see another state of a folder swapped for a link in
  // between, and then the form the scope judged would not be the one acted on.
  PLUMEA_TRY(folder, judged_form(given.parent_path(), &result.through_dangling_link));
  result.entry = folder / given.filename();
  result.judged = result.entry;
  auto own = sys::link_status(result.entry);
  if (own && S_ISLNK(own->st_mode)) {
    // The last name is a link: operations on what it leads to are judged by its target.
    if (auto target = sys::canonicalize(result.entry)) {
      result.judged = std::move(*target);
    } else {
      result.through_dangling_link = true;
    }
  }
  return result;
}

}  // namespace plumea::shell
