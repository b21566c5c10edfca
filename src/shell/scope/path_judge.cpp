#include "path_judge.hpp"

#include <vector>

#include <fmt/format.h>

#include "workspace/sys.hpp"
#include "workspace/text.hpp"

namespace plumea::shell {

namespace sys = plumea_lib::workspace::sys;
using plumea_lib::fail;

std::string forbidden_path(const fs::path& path) {
  return fmt::format("forbidden path: {}", plumea_lib::workspace::display(path));
}

namespace {

// The deepest existing ancestor, canonical, with the missing names appended.
plumea_lib::Result<fs::path> judged_form(const fs::path& given, bool* through_dangling_link) {
  std::vector<fs::path> missing;
  fs::path existing = given;
  while (!sys::status(existing)) {
    if (through_dangling_link && sys::link_status(existing)) *through_dangling_link = true;
    fs::path parent = existing.parent_path();
    if (parent == existing) return fail(forbidden_path(given));
    missing.push_back(existing.filename());
    existing = std::move(parent);
  }
  auto canonical = sys::canonicalize(existing);
  if (!canonical) return fail(forbidden_path(given));
  fs::path judged = std::move(*canonical);
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) judged /= *it;
  return judged;
}

}  // namespace

plumea_lib::Result<JudgedPath> judge_path(std::string_view path, const std::optional<fs::path>& base) {
  fs::path raw(std::string{path});
  fs::path joined = base ? *base / raw : raw;
  if (path.find('\0') != std::string_view::npos || !joined.is_absolute()) return fail(forbidden_path(joined));

  fs::path given = "/";
  for (const auto& part : joined.relative_path()) {
    const std::string& name = part.native();
    if (name == "..") return fail(forbidden_path(joined));
    if (name.empty() || name == ".") continue;
    given /= part;
  }

  JudgedPath result{given, {}, {}, false};
  PLUMEA_TRY(judged, judged_form(given, &result.through_dangling_link));
  result.judged = std::move(judged);
  if (given.has_parent_path() && given.parent_path() != given) {
    PLUMEA_TRY(folder, judged_form(given.parent_path(), nullptr));
    result.entry = folder / given.filename();
  } else {
    result.entry = result.judged;
  }
  return result;
}

}  // namespace plumea::shell
