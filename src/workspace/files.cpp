#include "files.hpp"

#include <fmt/format.h>

#include "guard.hpp"
#include "sys.hpp"
#include "text.hpp"

namespace plumea_lib::workspace {

namespace {

__extension__ using u128 = unsigned __int128;

std::string decimal(u128 value) {
  if (value == 0) return "0";
  std::string digits;
  while (value > 0) {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
    value /= 10;
  }
  return digits;
}

// Nanoseconds since 1970 as decimal text, "0" for any time before.
std::string nanoseconds_text(const timespec& time) {
  if (time.tv_sec < 0) return "0";
  return decimal(static_cast<u128>(time.tv_sec) * 1'000'000'000u + static_cast<u128>(time.tv_nsec));
}

std::string create_failure(const fs::path& dir, sys::Errno err) {
  return fmt::format("Unable to create {}: {}", display(dir), sys::error_text(err));
}

constexpr mode_t permission_bits = 07777;

std::string changed_outside(std::string_view label) {
  return fmt::format("{} changed outside Plumea since it was opened.", label);
}

std::string removed_outside(std::string_view label) {
  return fmt::format("{} was removed outside Plumea since it was opened.", label);
}

// Writes the temporary file and leaves it synced and open: the revision is read from
// it after the rename, which sets its change time.
sys::SysResult<sys::FileHandle> write_temporary(const fs::path& temp, std::string_view contents,
                                                const std::optional<mode_t>& note_mode) {
  PLUMEA_TRY(file, sys::create_exclusive(temp, note_mode.value_or(0666)));
  // open() applies the umask; an existing note's bits are kept exactly.
  if (note_mode) PLUMEA_TRY_VOID(sys::change_mode(file.get(), *note_mode));
  PLUMEA_TRY_VOID(sys::write_all(file.get(), contents));
  PLUMEA_TRY_VOID(sys::sync_file(file.get()));
  return file;
}

}  // namespace

std::string revision_from_status(const struct stat& st) {
  // The change time comes last: sync engines carry the other device's modification
  // time over, but nothing can set the change time back, so a file replaced by one of
  // the same size and modification time still gets a new revision.
  return fmt::format("{}-{}-{}", nanoseconds_text(st.st_mtim), static_cast<unsigned long long>(st.st_size),
                     nanoseconds_text(st.st_ctim));
}

Result<std::string> revision_of(const fs::path& path) {
  auto st = sys::status(path);
  if (!st) return fail(fmt::format("Unable to read {}: {}", display(path), sys::error_text(st.error())));
  return revision_from_status(*st);
}

bool has_note_extension(const fs::path& path) {
  const std::string name = path.filename().native();
  auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  std::string extension = lowercase_to_ascii(lossy_utf8(std::string_view(name).substr(dot + 1)));
  return extension == "md" || extension == "markdown";
}

Result<void> ensure_note_path(const fs::path& path) {
  if (!has_note_extension(path)) return fail("Plumea only writes Markdown files.");
  if (sys::is_directory(path)) return fail(fmt::format("{} is a folder.", display(path)));
  return {};
}

Result<fs::path> temporary_path(const fs::path& note) {
  fs::path parent = note.parent_path();
  if (parent.empty() || parent == note) return fail(escapes_root_message);
  fs::path name = note.filename();
  if (name.empty()) return fail("Path has no file name.");
  return parent / fmt::format(".{}.{}.plumea-tmp", display(name), sys::now_nanoseconds());
}

Result<void> back_up_existing(const fs::path& root, const fs::path& note, std::string_view label) {
  auto st = sys::status(note);
  if (!st) return {};
  fs::path folder = root / sidecar_name / "backups";
  if (auto made = sys::create_directories(folder); !made) return fail(create_failure(folder, made.error()));
  std::string name(label);
  for (char& c : name) {
    if (c == '/' || c == '\\') c = '_';
  }
  auto copied = sys::copy_file(note, folder / (name + ".bak"), st->st_mode & permission_bits);
  if (!copied) return fail(fmt::format("Unable to back up {}: {}", label, sys::error_text(copied.error())));
  return {};
}

Result<NoteWriteResult> write_note(const fs::path& root, std::string_view relative, std::string_view contents,
                                   const std::optional<std::string>& expected_revision) {
  PLUMEA_TRY(path, resolve_within(root, relative));
  PLUMEA_TRY_VOID(ensure_manageable(root, path));
  PLUMEA_TRY_VOID(ensure_note_path(path));
  PLUMEA_TRY(label, relative_label(root, path));

  if (expected_revision) {
    if (sys::status(path)) {
      PLUMEA_TRY(current, revision_of(path));
      if (current != *expected_revision) return fail(changed_outside(label));
    } else if (!expected_revision->empty()) {
      // The page saw this note, so it was deleted since (by another device, say):
      // writing it again would undo that delete without a word.
      return fail(removed_outside(label));
    }
  }

  fs::path folder = path.parent_path();
  if (folder.empty() || folder == path) return fail(escapes_root_message);
  if (auto made = sys::create_directories(folder); !made) return fail(create_failure(folder, made.error()));

  PLUMEA_TRY_VOID(back_up_existing(root, path, label));
  PLUMEA_TRY(temp, temporary_path(path));

  std::optional<mode_t> note_mode;
  if (auto st = sys::status(path)) note_mode = st->st_mode & permission_bits;

  auto written = write_temporary(temp, contents, note_mode);
  if (!written) {
    (void)sys::remove_file(temp);
    return fail(fmt::format("Unable to write {}: {}", label, sys::error_text(written.error())));
  }
  if (auto renamed = sys::rename(temp, path); !renamed) {
    (void)sys::remove_file(temp);
    return fail(fmt::format("Unable to save {}: {}", label, sys::error_text(renamed.error())));
  }
  // The note is saved from here on: a folder that cannot be synced does not turn the
  // save into a failure, and the revision is the one of the file just written.
  (void)sys::sync_directory(folder);
  auto st = sys::file_status(written->get());
  if (!st) return fail(fmt::format("Unable to read {}: {}", display(path), sys::error_text(st.error())));
  return NoteWriteResult{std::move(label), revision_from_status(*st)};
}

Result<std::optional<std::string>> note_revision(const fs::path& root, std::string_view relative) {
  PLUMEA_TRY(path, resolve_within(root, relative));
  if (!sys::status(path)) return std::optional<std::string>{};
  PLUMEA_TRY_VOID(ensure_note_path(path));
  PLUMEA_TRY(revision, revision_of(path));
  return std::optional<std::string>{std::move(revision)};
}

}  // namespace plumea_lib::workspace
