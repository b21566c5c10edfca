#include "guard.hpp"

#include <vector>

#include <fmt/format.h>

#include "path_limits.hpp"
#include "sys.hpp"
#include "text.hpp"

namespace plumea_lib::workspace {

namespace {

std::vector<std::string> components(const fs::path& path) {
  std::vector<std::string> parts;
  for (const auto& part : path) {
    const auto& name = part.native();
    if (name.empty() || name == ".") continue;
    parts.push_back(name);
  }
  return parts;
}

}  // namespace

bool same_path(const fs::path& a, const fs::path& b) { return components(a) == components(b); }

bool is_within(const fs::path& path, const fs::path& ancestor) {
  auto inner = components(path);
  auto outer = components(ancestor);
  if (outer.size() > inner.size()) return false;
  return std::equal(outer.begin(), outer.end(), inner.begin());
}

sys::SysResult<FolderIdentity> identity_of(int fd) {
  PLUMEA_TRY(st, sys::file_status(fd));
  return FolderIdentity{st.st_dev, st.st_ino};
}

std::string moved_root_message(const fs::path& root) {
  return fmt::format("{} is no longer the folder chosen as the workspace: it was moved or replaced. Choose the folder "
                     "again.",
                     display(root));
}

Result<fs::path> canonical_root(const WorkspaceRoot& root) {
  auto canonical = sys::canonicalize(root.path);
  if (!canonical) {
    return fail(fmt::format("Unable to open {}: {}", display_echo(root.path.native()),
                            sys::error_text(canonical.error())));
  }
  auto st = sys::status(*canonical);
  if (!st || !S_ISDIR(st->st_mode)) return fail(fmt::format("{} is not a directory.", display(*canonical)));
  // A held root was canonical when approved: a path that now resolves elsewhere, or to
  // another folder, leads through a link or to whatever took the folder's place.
  if (root.identity && (*canonical != root.path || FolderIdentity{st->st_dev, st->st_ino} != *root.identity)) {
    return fail(moved_root_message(root.path));
  }
  return std::move(*canonical);
}

Result<void> ensure_held_root(const WorkspaceRoot& root) {
  PLUMEA_TRY_VOID(canonical_root(root));
  return {};
}

Result<RootedDir> open_checked_root(const WorkspaceRoot& root) {
  PLUMEA_TRY(canonical, canonical_root(root));
  auto opened = RootedDir::open(canonical);
  if (!opened) {
    return fail(fmt::format("Unable to open {}: {}", display(root.path), sys::error_text(opened.error())));
  }
  // The check above and this open are two lookups of the path: the folder may have
  // been swapped in between, so the descriptor every operation acts on is checked too.
  if (root.identity) {
    auto opened_identity = identity_of(opened->fd());
    if (!opened_identity || *opened_identity != *root.identity) return fail(moved_root_message(root.path));
  }
  return std::move(*opened);
}

Result<fs::path> below_root(const RootedDir& root, const fs::path& resolved) {
  auto relative = root.relative_of(resolved);
  if (!relative) return fail(escapes_root_message);
  return std::move(*relative);
}

Result<std::vector<std::string>> label_names(std::string_view relative) {
  constexpr const char* invalid_character = "Path contains an invalid character.";
  if (relative.find('\0') != std::string_view::npos) return fail(invalid_character);
  PLUMEA_TRY_VOID(ensure_path_fits(relative));
  if (relative.starts_with('/')) return fail("Path must be relative to the workspace.");
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= relative.size()) {
    std::size_t end = relative.find('/', start);
    if (end == std::string_view::npos) end = relative.size();
    std::string_view piece = relative.substr(start, end - start);
    if (piece == "..") return fail(R"(Path may not contain "..".)");
    if (!piece.empty() && piece != ".") {
      auto name = name_bytes(piece);
      if (!name) return fail(invalid_character);
      names.push_back(std::move(*name));
    }
    start = end + 1;
  }
  return names;
}

Result<fs::path> resolve_within(const WorkspaceRoot& root, std::string_view relative) {
  PLUMEA_TRY(canonical, canonical_root(root));
  PLUMEA_TRY(names, label_names(relative));

  // The deepest ancestor that exists; whatever fails below it (missing, a dangling
  // link, no permission, a file where a folder should be) is a missing name.
  auto found = existing_prefix(canonical, names);
  if (!found) return fail(escapes_root_message);
  const fs::path existing = joined_prefix(canonical, names, *found);

  auto resolved = sys::canonicalize(existing);
  if (!resolved) {
    return fail(fmt::format("Unable to resolve {}: {}", display(existing), sys::error_text(resolved.error())));
  }
  if (!is_within(*resolved, canonical)) return fail(escapes_root_message);

  fs::path result = std::move(*resolved);
  for (std::size_t i = *found; i < names.size(); ++i) result /= fs::path(std::move(names[i]));
  return result;
}

Result<std::string> relative_label(const WorkspaceRoot& root, const fs::path& path) {
  PLUMEA_TRY(canonical, canonical_root(root));
  if (!is_within(path, canonical)) return fail(escapes_root_message);
  auto inner = components(path);
  auto outer = components(canonical);
  std::string label;
  for (std::size_t i = outer.size(); i < inner.size(); ++i) {
    if (inner[i] == "..") continue;
    if (!label.empty()) label += '/';
    label += name_text(inner[i]);
  }
  return label;
}

Result<void> ensure_manageable(const WorkspaceRoot& root, const fs::path& path) {
  PLUMEA_TRY(canonical, canonical_root(root));
  if (same_path(path, canonical)) return fail("The workspace root cannot be changed from inside Plumea.");
  if (is_within(path, canonical / sidecar_name)) {
    return fail(fmt::format("{} holds Plumea's own files and cannot be changed here.", sidecar_name));
  }
  // Approval refuses the folders that hold the key files, but whatever the root, the
  // workspace commands never move, replace or delete a file by those names.
  if (is_key_file_name(path.filename().native())) {
    return fail(fmt::format("{} holds Plumea's API key and cannot be changed here.", display(path.filename())));
  }
  return {};
}

}  // namespace plumea_lib::workspace
