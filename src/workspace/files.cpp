/*
 * Saves a note by taking its relative path through a chain of refusals and handing the result to
 * the checked replacement; looking up a note's revision starts from the same guard. Both first
 * settle an absolute path, then restate it below an opened root and act through that descriptor.
 * The first step to fail returns its message, and the backups folder is prepared only after the
 * path and revision checks have passed.
 */
#include "files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <fmt/format.h>

#include "backups.hpp"
#include "checked_write.hpp"
#include "guard.hpp"
#include "names.hpp"
#include "rooted.hpp"
#include "sys.hpp"
#include "text.hpp"

namespace plumea_lib::workspace {

Result<std::string> revision_of(const fs::path& path) {
  auto st = sys::status(path);
  if (!st) return fail(fmt::format("Unable to read {}: {}", display(path), sys::error_text(st.error())));
  return revision_from_status(*st);
}

bool has_note_extension(const fs::path& path) {
  const std::string name = path.filename().native();
  auto dot = name.rfind('.');
  // A leading dot starts no extension: ".md" is refused, while "plan.MD" yields "md" and passes.
  if (dot == std::string::npos || dot == 0) return false;
  std::string extension = lowercase_to_ascii(lossy_utf8(std::string_view(name).substr(dot + 1)));
  return extension == "md" || extension == "markdown";
}

Result<void> ensure_note_path(const fs::path& path) {
  if (!has_note_extension(path)) return fail("Plumea only writes Markdown files.");
  if (sys::is_directory(path)) return fail(fmt::format("{} is a folder.", display(path)));
  return {};
}

Result<void> ensure_listed_name(std::string_view label) {
  // For "a/.b/c.md" the pieces are "a", then ".b" from index 2, which is refused. An empty label
  // skips the loop and passes.
  std::size_t start = 0;
  while (start < label.size()) {
    std::size_t end = label.find('/', start);
    if (end == std::string_view::npos) end = label.size();
    if (is_hidden_name(label.substr(start, end - start))) {
      return fail(fmt::format("{} would not be shown among the notes: Plumea passes over names that begin with a dot.",
                              label));
    }
    start = end + 1;
  }
  return {};
}

Result<NoteWriteResult> write_note(const WorkspaceRoot& root, std::string_view relative, std::string_view contents,
                                   const std::optional<std::string>& expected_revision) {
  PLUMEA_TRY(path, resolve_within(root, relative));
  PLUMEA_TRY_VOID(ensure_manageable(root, path));
  PLUMEA_TRY_VOID(ensure_note_path(path));
  // Built from the resolved path, so a link leading into a dot-named folder is judged by where it
  // leads.
  PLUMEA_TRY(label, relative_label(root, path));
  PLUMEA_TRY_VOID(ensure_listed_name(label));
  PLUMEA_TRY(dir, open_checked_root(root));
  PLUMEA_TRY(note, below_root(dir, path));
  if (note.filename().empty()) return fail("Path has no file name.");

  // The label is moved in here, so later steps must read it from the target.
  const WriteTarget target{dir, std::move(note), path, std::move(label)};
  PLUMEA_TRY(existing, check_expected_revision(target, expected_revision));
  // The version this save replaces becomes the note's backup once the new text is in place.
  std::optional<fs::path> backup;
  // A new note has nothing to back up, so the backup stays unset.
  if (existing) {
    PLUMEA_TRY_VOID(prepare_backups_folder(dir));
    backup = backup_path(target.label);
  }
  // An empty expected revision still counts as given.
  PLUMEA_TRY(revision, replace_checked(target, contents, existing, expected_revision.has_value(), backup));
  return NoteWriteResult{target.label, std::move(revision)};
}

Result<std::optional<std::string>> note_revision(const WorkspaceRoot& root, std::string_view relative) {
  PLUMEA_TRY(path, resolve_within(root, relative));
  PLUMEA_TRY(dir, open_checked_root(root));
  PLUMEA_TRY(below, below_root(dir, path));
  // O_PATH needs no read permission on the note and does not block on a FIFO.
  auto file = dir.open_file(below, O_PATH);
  if (!file) return std::optional<std::string>{};
  PLUMEA_TRY_VOID(ensure_note_path(path));
  // Taken from the descriptor, so the revision belongs to the entry just opened even if the path
  // changes meanwhile.
  auto st = sys::file_status(file->get());
  if (!st) return fail(fmt::format("Unable to read {}: {}", display(path), sys::error_text(st.error())));
  return std::optional<std::string>{revision_from_status(*st)};
}

}  // namespace plumea_lib::workspace
