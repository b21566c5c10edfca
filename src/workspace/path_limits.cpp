/*
 * Checks a path's length and that of each name in it against byte limits, and finds by halving how
 * many leading names of a folder chain exist. The halving works because a name can exist only
 * below folders that exist.
 */
#include "path_limits.hpp"

#include <fmt/format.h>

#include "sys.hpp"

namespace plumea_lib::workspace {

Result<void> ensure_path_fits(std::string_view path) {
  if (path.size() >= max_path_bytes) {
    return fail(fmt::format("The path is too long: {} bytes, where the system takes at most {}.", path.size(),
                            max_path_bytes - 1));
  }
  std::size_t start = 0;
  // For `a/bc` the names start at 0 and 2, and the next start, 5, passes the size and ends the
  // loop.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end - start > max_name_bytes) {
      return fail(fmt::format("A name in the path is too long: {} bytes, where the system takes at most {}.",
                              end - start, max_name_bytes));
    }
    start = end + 1;
  }
  return {};
}

std::filesystem::path joined_prefix(const std::filesystem::path& base, const std::vector<std::string>& names,
                                    std::size_t count) {
  std::string text = base.native();
  for (std::size_t i = 0; i < count; ++i) {
    if (text.empty() || text.back() != '/') text += '/';
    text += names[i];
  }
  return std::filesystem::path(std::move(text));
}

std::optional<std::size_t> existing_prefix(const std::filesystem::path& base, const std::vector<std::string>& names) {
  if (!sys::status(base)) return std::nullopt;
  // Invariant: the first `low` names exist; the first `high` + 1 do not (or lie past the end).
  std::size_t low = 0;
  std::size_t high = names.size();
  while (low < high) {
    // Rounded up so `middle` always exceeds `low`; rounded down, neighbouring bounds would loop
    // forever. With 2 of 3 names present it tries 2, then 3, and returns 2.
    const std::size_t middle = low + (high - low + 1) / 2;
    if (sys::status(joined_prefix(base, names, middle))) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return low;
}

}  // namespace plumea_lib::workspace
