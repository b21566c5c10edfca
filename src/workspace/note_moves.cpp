/*
 * Moves and deletes a note through descriptors of its folder: the name is checked, the entry's
 * status is judged against the expected revision, and then a rename that cannot replace anything
 * takes the file. After that rename the status is read again and compared with the judged one,
 * because another file may have taken the name in between. On a mismatch the file is renamed back,
 * or, if that fails, the failure message says where it now is.
 */
#include "note_moves.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <fmt/format.h>

#include "checked_write.hpp"
#include "guard.hpp"
#include "names.hpp"
#include "rooted.hpp"
#include "sys.hpp"
#include "text.hpp"

namespace plumea_lib::workspace {

namespace {

// A note path the page named, checked: resolved inside the root, not the root or the
// sidecar, a Markdown name.
struct CheckedNote {
  fs::path path;   // absolute
  fs::path below;  // below the opened root
  std::string label;
};

// Stops at the first rule the name breaks. The three forms serve different uses: `path` for
// failure texts, `below` for opening folders from the root's descriptor, `label` for what the page
// is told.
Result<CheckedNote> check_note(const WorkspaceRoot& root, const RootedDir& dir, std::string_view relative) {
  PLUMEA_TRY(path, resolve_within(root, relative));
  PLUMEA_TRY_VOID(ensure_manageable(root, path));
  if (!has_note_extension(path)) return fail("Plumea only writes Markdown files.");
  PLUMEA_TRY(label, relative_label(root, path));
  PLUMEA_TRY_VOID(ensure_listed_name(label));
  PLUMEA_TRY(below, below_root(dir, path));
  if (below.filename().empty()) return fail("Path has no file name.");
  return CheckedNote{std::move(path), std::move(below), std::move(label)};
}

// An entry as the *at calls name it: a folder descriptor held elsewhere and a name.
struct Entry {
  // Borrowed, not owned: the `Parent` this came from must outlive the entry, or the number refers
  // to a closed descriptor.
  int folder;
  std::string name;
};

Entry entry_of(const RootedDir::Parent& parent) { return Entry{parent.folder.get(), parent.name}; }

sys::SysResult<struct stat> status_at(const Entry& at) {
  struct stat st {};
  // A link is reported as itself, not as the file it points to.
  if (::fstatat(at.folder, at.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return tl::unexpected<sys::Errno>(errno);
  return st;
}

sys::SysResult<void> rename_no_replace(const Entry& from, const Entry& to) {
  // The kernel checks the new name and renames in one step, so a file appearing there at the last
  // moment gives EEXIST instead of being overwritten.
  if (::renameat2(from.folder, from.name.c_str(), to.folder, to.name.c_str(), RENAME_NOREPLACE) != 0) {
    return tl::unexpected<sys::Errno>(errno);
  }
  return {};
}

// The note as it stands, judged against the revision the page saw.
Result<struct stat> judge(const CheckedNote& note, const Entry& at, const std::optional<std::string>& expected_revision) {
  auto st = status_at(at);
  if (!st) {
    if (st.error() != ENOENT) {
      return fail(fmt::format("Unable to read {}: {}", display(note.path), sys::error_text(st.error())));
    }
    // A non-empty revision means the page had seen the note, so its absence is reported as a
    // removal from outside; otherwise it is simply missing.
    if (expected_revision && !expected_revision->empty()) return fail(removed_outside(note.label));
    return fail(fmt::format("{} no longer exists.", note.label));
  }
  if (S_ISDIR(st->st_mode)) return fail(fmt::format("{} is a folder.", display(note.path)));
  if (expected_revision && revision_from_status(*st) != *expected_revision) return fail(changed_outside(note.label));
  return *st;
}

Result<RootedDir::Parent> parent_of(const RootedDir& dir, const CheckedNote& note) {
  auto parent = dir.open_parent(note.below);
  if (!parent) {
    if (parent.error() == ENOENT) return fail(fmt::format("{} no longer exists.", note.label));
    return fail(fmt::format("Unable to open {}: {}", display(note.path.parent_path()),
                            sys::error_text(parent.error())));
  }
  return std::move(*parent);
}

}  // namespace

Result<NoteWriteResult> move_note(const WorkspaceRoot& root, std::string_view from, std::string_view to,
                                  const std::optional<std::string>& expected_revision) {
  PLUMEA_TRY(dir, open_checked_root(root));
  PLUMEA_TRY(source, check_note(root, dir, from));
  // Both names are checked before a folder is made or anything is renamed, so a bad target leaves
  // the disk as it was.
  PLUMEA_TRY(target, check_note(root, dir, to));
  PLUMEA_TRY(source_parent, parent_of(dir, source));
  const Entry source_at = entry_of(source_parent);
  PLUMEA_TRY(seen, judge(source, source_at, expected_revision));
  // A note moved onto itself ends here with its current revision; the rename below would refuse it
  // because the name is taken.
  if (source.below == target.below) return NoteWriteResult{target.label, revision_from_status(seen)};

  if (auto made = dir.create_directories(target.below.parent_path()); !made) {
    return fail(fmt::format("Unable to create {}: {}", display(target.path.parent_path()),
                            sys::error_text(made.error())));
  }
  // Opened only after the folders are made, since a missing parent is a failure here.
  PLUMEA_TRY(target_parent, parent_of(dir, target));
  const Entry target_at = entry_of(target_parent);
  if (auto moved = rename_no_replace(source_at, target_at); !moved) {
    if (moved.error() == EEXIST) return fail(fmt::format("{} already exists.", target.label));
    // The source was there when judged, so it vanished between that check and the rename.
    if (moved.error() == ENOENT) return fail(removed_outside(source.label));
    return fail(fmt::format("Unable to move {}: {}", source.label, sys::error_text(moved.error())));
  }
  auto now = status_at(target_at);
  if (!now) return fail(fmt::format("Unable to read {}: {}", display(target.path), sys::error_text(now.error())));
  if (expected_revision && !same_file(seen, *now)) {
    // Another version took the note's place between the check and the rename: it goes
    // back where it was, and the move is refused as any conflict is.
    if (rename_no_replace(target_at, source_at)) return fail(changed_outside(source.label));
    // The way back failed, for instance because a new file stands at the old name, so the message
    // names the place where the outside version now lies.
    return fail(fmt::format("{} The version from outside was moved to {}.", changed_outside(source.label),
                            target.label));
  }
  (void)dir.sync_directory(target.below.parent_path());
  // A move from `a.md` to `sub/a.md` changes two folders, a rename within one folder only one.
  // Sync results are ignored, as the move has already happened.
  if (source.below.parent_path() != target.below.parent_path()) (void)dir.sync_directory(source.below.parent_path());
  return NoteWriteResult{target.label, revision_from_status(*now)};
}

Result<void> delete_note(const WorkspaceRoot& root, std::string_view relative,
                         const std::optional<std::string>& expected_revision) {
  PLUMEA_TRY(dir, open_checked_root(root));
  PLUMEA_TRY(note, check_note(root, dir, relative));
  auto parent = dir.open_parent(note.below);
  // The parent is opened directly rather than through `parent_of`, which would turn a missing
  // folder into a failure.
  if (!parent && parent.error() == ENOENT) return {};  // its folder is gone, and the note with it
  if (!parent) {
    return fail(fmt::format("Unable to open {}: {}", display(note.path.parent_path()),
                            sys::error_text(parent.error())));
  }
  const Entry note_at = entry_of(*parent);
  // Asked before `judge`, which reports a missing note as an error, while a delete counts it as
  // done.
  if (auto st = status_at(note_at); !st && st.error() == ENOENT) return {};
  PLUMEA_TRY(seen, judge(note, note_at, expected_revision));
  auto unable = [&](sys::Errno err) {
    return fail(fmt::format("Unable to delete {}: {}", display(note.path), sys::error_text(err)));
  };
  // With no revision there is nothing to compare, so the entry is removed directly, and one that
  // vanished meanwhile still counts as deleted.
  if (!expected_revision) {
    if (::unlinkat(note_at.folder, note_at.name.c_str(), 0) != 0 && errno != ENOENT) return unable(errno);
    return {};
  }

  // Taken away first, so what is removed is exactly what was checked.
  const Entry taken{note_at.folder, temporary_name(note_at.name, sys::now_nanoseconds())};
  // The temporary name lies in the same folder, so the descriptor already held serves both ends;
  // should that name be taken, the delete fails with the note still in place.
  if (auto moved = rename_no_replace(note_at, taken); !moved) {
    if (moved.error() == ENOENT) return {};
    return unable(moved.error());
  }
  auto captured = status_at(taken);
  // If the status cannot be read, the file is not proven to be the judged one and is put back
  // rather than removed.
  if (captured && same_file(seen, *captured)) {
    if (::unlinkat(taken.folder, taken.name.c_str(), 0) != 0) return unable(errno);
    return {};
  }
  // Another version had taken the note's place: it goes back, or, when yet another
  // file stands there by now, beside it as a conflict copy.
  if (rename_no_replace(taken, note_at)) return fail(changed_outside(note.label));
  const WriteTarget target{dir, note.below, note.path, note.label};
  auto copy = keep_as_conflict_copy(target, note.below.parent_path() / taken.name);
  // Without a conflict copy, the message gives the temporary name instead.
  if (!copy) {
    return fail(fmt::format("{} The version from outside is kept as {}.", changed_outside(note.label),
                            name_text(taken.name)));
  }
  return fail(fmt::format("{} The version from outside was kept as {}.", changed_outside(note.label), *copy));
}

}  // namespace plumea_lib::workspace
