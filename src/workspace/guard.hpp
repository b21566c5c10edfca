#pragma once
// The path guard: the only producer of absolute paths from the page's relative ones.
// Every operation takes the root as the caller holds it and canonicalizes it again,
// so the rules always apply to the folder as it is now. No state, no locks; failures
// are message texts for the page.
//
// The approved root is held by identity: approval records which folder it opened, and
// every operation on that root refuses it once its path leads anywhere else (the
// folder was moved, or a link or another folder took its place), so nothing planted
// at the old path is ever written to or removed, until the folder is chosen again.

#include <sys/types.h>

#include <concepts>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.hpp"
#include "rooted.hpp"

namespace plumea_lib::workspace {

namespace fs = std::filesystem;

inline constexpr const char* sidecar_name = ".plumea";
inline constexpr const char* escapes_root_message = "Path escapes the workspace root.";

// The files of the AI key store, in Plumea's configuration folder.
inline constexpr const char* key_file_names[] = {"openai-key.data", "openai-key.enc"};
inline bool is_key_file_name(std::string_view name) {
  for (const char* key : key_file_names) {
    if (name == key) return true;
  }
  return false;
}

// What tells one folder from another wherever it lies: it stays when the folder is
// renamed and differs for any folder or link put in its place.
struct FolderIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  friend bool operator==(const FolderIdentity&, const FolderIdentity&) = default;
};

// A workspace root as a command holds it: the canonical path and, for the approved
// root, the identity of the folder approval opened. A root without an identity (one
// being approved, or a folder named by the page that is not the open workspace) is
// taken as it is now.
struct WorkspaceRoot {
  template <class Path>
    requires std::constructible_from<fs::path, Path>
  WorkspaceRoot(Path&& root) : path(std::forward<Path>(root)) {}  // NOLINT(google-explicit-constructor)
  WorkspaceRoot(fs::path root, FolderIdentity held) : path(std::move(root)), identity(held) {}

  fs::path path;
  std::optional<FolderIdentity> identity;
};

// The identity of an open folder (any descriptor of it, O_PATH included).
sys::SysResult<FolderIdentity> identity_of(int fd);

// "{root} is no longer the folder chosen as the workspace: it was moved or replaced.
// Choose the folder again."
std::string moved_root_message(const fs::path& root);

// The root made canonical; fails when it cannot be opened or is not a folder, and a
// held root also when its path no longer leads, without a link, to the same folder.
Result<fs::path> canonical_root(const WorkspaceRoot& root);

// Whether the held root is still where it was approved (see canonical_root).
Result<void> ensure_held_root(const WorkspaceRoot& root);

// The names of the page's relative path (split at "/" only; "" and "." pieces
// dropped) as the bytes on disk (see name_bytes), or the guard's refusal of it: a NUL,
// a leading "/", a ".." piece, a piece that is no name's text.
Result<std::vector<std::string>> label_names(std::string_view relative);

// The page's relative path (split at "/" only) as an absolute path inside the root.
// The existing part is canonical; names that do not exist yet follow unchanged.
Result<fs::path> resolve_within(const WorkspaceRoot& root, std::string_view relative);

// The workspace label of a path inside the root ("" for the root itself).
Result<std::string> relative_label(const WorkspaceRoot& root, const fs::path& path);

// Refuses the root itself and the sidecar folder with everything inside it.
Result<void> ensure_manageable(const WorkspaceRoot& root, const fs::path& path);

// The canonical root opened as a descriptor, for the operations that follow a check:
// they act on the checked path below it, so nothing swapped in on disk since the
// check (a folder turned into a link, say) can lead them outside. Fails like
// canonical_root; the descriptor of a held root is checked to be that very folder.
Result<RootedDir> open_checked_root(const WorkspaceRoot& root);

// A path that resolve_within yielded, as a path below the opened root.
Result<fs::path> below_root(const RootedDir& root, const fs::path& resolved);

// Component-wise path tests: a trailing separator makes no difference, and /w/ab is
// not inside /w/a. Names compare byte for byte.
bool same_path(const fs::path& a, const fs::path& b);
bool is_within(const fs::path& path, const fs::path& ancestor);  // equal counts as within

}  // namespace plumea_lib::workspace
