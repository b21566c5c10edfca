/*
 * Creates, renames, moves and deletes workspace entries, and counts what a deletion would remove.
 * Each operation resolves the page's path, refuses protected places, opens the root and then works
 * on the path below that handle; the absolute path serves comparisons, labels and messages. Rename
 * and move look for a taken target first and leave one that appears afterwards to the no-replace
 * rename. No state is kept between calls, so a preview's counts can be outdated by the time the
 * deletion runs.
 */
#include "dirs.hpp"

#include <vector>

#include <fmt/format.h>

#include "guard.hpp"
#include "sys.hpp"
#include "text.hpp"

namespace plumea_lib::workspace {

namespace {

// Resolves the page's path and refuses the root and the sidecar folder.
Result<fs::path> manageable(const WorkspaceRoot& root, std::string_view relative) {
  PLUMEA_TRY(path, resolve_within(root, relative));
  PLUMEA_TRY_VOID(ensure_manageable(root, path));
  return path;
}

// Whether anything stands at the checked path; a dangling link counts, so nothing
// ever replaces one by accident.
bool present(const RootedDir& dir, const fs::path& below) { return static_cast<bool>(dir.status(below)); }

// The status is that of the entry itself, so a link to a folder is no folder here, and
// delete_entry takes the file branch for it.
bool is_folder(const RootedDir& dir, const fs::path& below) {
  auto st = dir.status(below);
  return st && S_ISDIR(st->st_mode);
}

}  // namespace

// Counts the parts of a name, ignoring empty pieces and inner "." ones: "a/b" gives 2, "a/" and
// "a/." give 1, "" gives 0. A ".." counts like a plain name.
std::size_t name_component_count(std::string_view name) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  // Running up to and including size() yields a last, possibly empty piece, so even "" produces
  // one and front() below has something to read.
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    pieces.push_back(name.substr(start, end - start));
    start = end + 1;
  }
  std::size_t count = 0;
  std::size_t first = 0;
  // A leading "/" or "." is a part of its own: "/a" and "./a" both give 2, so rename_entry refuses
  // them as names.
  if (name.starts_with('/') || pieces.front() == ".") {
    count = 1;
    first = 1;
  }
  for (std::size_t i = first; i < pieces.size(); ++i) {
    if (!pieces[i].empty() && pieces[i] != ".") ++count;
  }
  return count;
}

Result<std::string> create_directory(const WorkspaceRoot& root, std::string_view relative) {
  PLUMEA_TRY(path, manageable(root, relative));
  PLUMEA_TRY(dir, open_checked_root(root));
  PLUMEA_TRY(below, below_root(dir, path));
  if (present(dir, below)) {
    PLUMEA_TRY(label, relative_label(root, path));
    return fail(fmt::format("{} already exists.", label));
  }
  // Missing parent folders are made along the way, so a nested path needs only one call.
  if (auto made = dir.create_directories(below); !made) {
    return fail(fmt::format("Unable to create {}: {}", display(path), sys::error_text(made.error())));
  }
  return relative_label(root, path);
}

Result<std::string> rename_entry(const WorkspaceRoot& root, std::string_view relative, std::string_view new_name) {
  PLUMEA_TRY(source, manageable(root, relative));
  PLUMEA_TRY(dir, open_checked_root(root));
  PLUMEA_TRY(source_below, below_root(dir, source));
  if (!present(dir, source_below)) return fail(fmt::format("{} no longer exists.", relative));

  // Trimmed before the checks, so a name of white space alone is refused as empty.
  std::string name = trim_white_space(new_name);
  if (name.empty()) return fail("A name is required.");
  if (name_component_count(name) != 1) return fail("A name cannot contain a path separator.");

  fs::path parent = source.parent_path();
  if (parent.empty() || parent == source) return fail(escapes_root_message);
  PLUMEA_TRY(parent_label, relative_label(root, parent));
  // An entry directly in the root has an empty parent label. Renaming "notes/a.md" to "b.md" gives
  // "notes/b.md", while "a.md" gives plain "b.md" without a leading slash.
  std::string target_relative = parent_label.empty() ? name : parent_label + "/" + name;

  // The new path goes through the same refusals as the old one, so no entry can be renamed onto
  // the sidecar folder.
  PLUMEA_TRY(target, manageable(root, target_relative));
  // Must come before the presence test, which would find the source itself and report the name as
  // taken.
  if (same_path(target, source)) return relative_label(root, target);
  PLUMEA_TRY(target_below, below_root(dir, target));
  auto exists = [&] { return fail(fmt::format("{} already exists in that folder.", name)); };
  if (present(dir, target_below)) return exists();
  if (auto renamed = dir.rename(source_below, target_below, RootedDir::RenameMode::no_replace); !renamed) {
    // Something took the name after the presence test; it is left untouched and gets the same
    // answer.
    if (renamed.error() == EEXIST) return exists();
    return fail(fmt::format("Unable to rename {}: {}", display(source), sys::error_text(renamed.error())));
  }
  return relative_label(root, target);
}

Result<std::string> move_entry(const WorkspaceRoot& root, std::string_view relative, std::string_view destination) {
  PLUMEA_TRY(source, manageable(root, relative));
  PLUMEA_TRY(dir, open_checked_root(root));
  PLUMEA_TRY(source_below, below_root(dir, source));
  if (!present(dir, source_below)) return fail(fmt::format("{} no longer exists.", relative));

  PLUMEA_TRY(folder, resolve_within(root, destination));
  // The root in the form resolve_within gives it, so that it compares equal to a destination
  // naming the root.
  PLUMEA_TRY(root_folder, resolve_within(root, ""));
  // The root is a valid destination; the sidecar folder is not.
  if (!same_path(folder, root_folder)) PLUMEA_TRY_VOID(ensure_manageable(root, folder));
  PLUMEA_TRY(folder_below, below_root(dir, folder));
  if (!is_folder(dir, folder_below)) return fail("The destination folder does not exist.");
  // Moving "a" into "a/b" ends here with a clear message instead of a failed rename.
  if (is_within(folder, source)) return fail("A folder cannot be moved inside itself.");

  fs::path name = source.filename();
  if (name.empty()) return fail(escapes_root_message);
  fs::path target = folder / name;
  // A move into the folder the entry is already in changes nothing and succeeds; the presence test
  // below would call it taken.
  if (same_path(target, source)) return relative_label(root, target);
  fs::path target_below = folder_below / name;
  auto exists = [&] { return fail(fmt::format("{} already exists in the destination folder.", display(name))); };
  if (present(dir, target_below)) return exists();
  if (auto moved = dir.rename(source_below, target_below, RootedDir::RenameMode::no_replace); !moved) {
    if (moved.error() == EEXIST) return exists();
    return fail(fmt::format("Unable to move {}: {}", display(source), sys::error_text(moved.error())));
  }
  return relative_label(root, target);
}

Result<void> delete_entry(const WorkspaceRoot& root, std::string_view relative) {
  PLUMEA_TRY(path, manageable(root, relative));
  PLUMEA_TRY(dir, open_checked_root(root));
  PLUMEA_TRY(below, below_root(dir, path));
  // An entry already gone counts as deleted, so repeating a deletion succeeds.
  if (!present(dir, below)) return {};
  auto removed = is_folder(dir, below) ? dir.remove_tree(below) : dir.remove_file(below);
  if (!removed) return fail(fmt::format("Unable to delete {}: {}", display(path), sys::error_text(removed.error())));
  return {};
}

Result<DeletionPreview> preview_deletion(const WorkspaceRoot& root, std::string_view relative) {
  PLUMEA_TRY(path, manageable(root, relative));
  PLUMEA_TRY(dir, open_checked_root(root));
  PLUMEA_TRY(below, below_root(dir, path));
  if (!is_folder(dir, below)) {
    if (present(dir, below)) return DeletionPreview{false, 1, 0};
    return DeletionPreview{};
  }
  // The folder itself is not counted: one holding a.md and sub/b.md gives two files and one
  // directory.
  DeletionPreview preview{true, 0, 0};
  // Folders still to be listed wait here instead of on the call stack, so deep nesting costs no
  // recursion.
  std::vector<fs::path> pending{below};
  while (!pending.empty()) {
    fs::path folder = std::move(pending.back());
    pending.pop_back();
    auto entries = dir.list_directory(folder);
    // One unreadable folder fails the whole preview, since partial counts would understate what is
    // deleted.
    if (!entries) {
      return fail(fmt::format("Unable to read {}: {}", display(dir.path() / folder), sys::error_text(entries.error())));
    }
    for (auto& entry : *entries) {
      // Links are counted, never followed, so the walk always ends.
      if (entry.type == sys::EntryType::directory) {
        ++preview.directory_count;
        pending.push_back(folder / entry.name);
      } else {
        ++preview.file_count;
      }
    }
  }
  return preview;
}

}  // namespace plumea_lib::workspace
