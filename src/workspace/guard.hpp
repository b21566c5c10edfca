#pragma once
// The path guard: the only producer of absolute paths from the page's relative ones.
// Every operation takes the root as the caller holds it and canonicalizes it again,
// so the rules always apply to the folder as it is now. No state, no locks; failures
// are message texts for the page.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.hpp"
#include "rooted.hpp"

namespace plumea_lib::workspace {

namespace fs = std::filesystem;

inline constexpr const char* sidecar_name = ".plumea";
inline constexpr const char* escapes_root_message = "Path escapes the workspace root.";

// The root made canonical; fails when it cannot be opened or is not a folder.
Result<fs::path> canonical_root(const fs::path& root);

// The names of the page's relative path (split at "/" only; "" and "." pieces
// dropped) as the bytes on disk (see name_bytes), or the guard's refusal of it: a NUL,
// a leading "/", a ".." piece, a piece that is no name's text.
Result<std::vector<std::string>> label_names(std::string_view relative);

// The page's relative path (split at "/" only) as an absolute path inside the root.
// The existing part is canonical; names that do not exist yet follow unchanged.
Result<fs::path> resolve_within(const fs::path& root, std::string_view relative);

// The workspace label of a path inside the root ("" for the root itself).
Result<std::string> relative_label(const fs::path& root, const fs::path& path);

// Refuses the root itself and the sidecar folder with everything inside it.
Result<void> ensure_manageable(const fs::path& root, const fs::path& path);

// The canonical root opened as a descriptor, for the operations that follow a check:
// they act on the checked path below it, so nothing swapped in on disk since the
// check (a folder turned into a link, say) can lead them outside. Fails like
// canonical_root.
Result<RootedDir> open_checked_root(const fs::path& root);

// A path that resolve_within yielded, as a path below the opened root.
Result<fs::path> below_root(const RootedDir& root, const fs::path& resolved);

// Component-wise path tests: a trailing separator makes no difference, and /w/ab is
// not inside /w/a. Names compare byte for byte.
bool same_path(const fs::path& a, const fs::path& b);
bool is_within(const fs::path& path, const fs::path& ancestor);  // equal counts as within

}  // namespace plumea_lib::workspace
