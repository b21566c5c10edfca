#pragma once
// The system's limits on paths, checked before anything walks a path the page sent:
// a longer path could never be opened anyway, and walking one costs time that grows
// with its length on the main thread.

#include <linux/limits.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "lib/result.hpp"

namespace plumea_lib::workspace {

// Bytes in a whole path (with its terminating NUL, as the kernel counts) and in one name.
inline constexpr std::size_t max_path_bytes = PATH_MAX;
inline constexpr std::size_t max_name_bytes = NAME_MAX;

// Refuses a path text longer than the kernel takes ("The path is too long: {n} bytes,
// where the system takes at most 4095.") or with a piece between "/" longer than a
// name may be ("A name in the path is too long: {n} bytes, where the system takes at
// most 255."), before anything else looks at it.
Result<void> ensure_path_fits(std::string_view path);

// How many of `names`, one after another below the existing folder `base`, lead to
// something that exists (status followed through links): every ancestor of an existing
// path exists, so a binary search finds the deepest existing ancestor in a logarithmic
// number of status queries, each of the path's length. None when `base` itself is gone.
std::optional<std::size_t> existing_prefix(const std::filesystem::path& base, const std::vector<std::string>& names);

// `base` joined with the first `count` of `names`.
std::filesystem::path joined_prefix(const std::filesystem::path& base, const std::vector<std::string>& names,
                                    std::size_t count);

}  // namespace plumea_lib::workspace
