#include "files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <fmt/format.h>

#include "guard.hpp"
#include "names.hpp"
#include "rooted.hpp"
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

constexpr mode_t permission_bits = 07777;
constexpr const char* backups_folder = ".plumea/backups";

std::string changed_outside(std::string_view label) {
  return fmt::format("{} changed outside Plumea since it was opened.", label);
}

std::string removed_outside(std::string_view label) {
  return fmt::format("{} was removed outside Plumea since it was opened.", label);
}

std::string create_failure(const fs::path& dir, sys::Errno err) {
  return fmt::format("Unable to create {}: {}", display(dir), sys::error_text(err));
}

// What stood at the note when the save began: the file the conflict check judged,
// held open so the backup copies exactly that file.
struct Existing {
  sys::FileHandle file;
  struct stat status {};
};

// The note as it is now; none when nothing (or only a dangling link) is there.
Result<std::optional<Existing>> open_existing(const RootedDir& dir, const fs::path& below, const fs::path& path) {
  auto unreadable = [&](sys::Errno err) {
    return fail(fmt::format("Unable to read {}: {}", display(path), sys::error_text(err)));
  };
  // O_NONBLOCK: a pipe planted at the name must not hang the save.
  auto file = dir.open_file(below, O_RDONLY | O_NONBLOCK);
  if (!file) {
    if (file.error() == ENOENT || file.error() == ELOOP || file.error() == ENOTDIR) return std::optional<Existing>{};
    return unreadable(file.error());
  }
  auto st = sys::file_status(file->get());
  if (!st) return unreadable(st.error());
  if (!S_ISREG(st->st_mode)) return unreadable(EINVAL);
  return std::optional<Existing>(Existing{std::move(*file), *st});
}

// Whether `now` is still the file `before` described: the same file, not written
// since. The change time is left out, since the rename that swapped it sets it anew.
bool same_file(const struct stat& before, const struct stat& now) {
  return before.st_dev == now.st_dev && before.st_ino == now.st_ino && before.st_size == now.st_size &&
         before.st_mtim.tv_sec == now.st_mtim.tv_sec && before.st_mtim.tv_nsec == now.st_mtim.tv_nsec;
}

struct Temporary {
  sys::FileHandle file;
  fs::path below;  // its path below the root
};

// A new file in `folder` for the file `name`, created exclusively so nothing at its
// name is reused or followed. With `exact_mode` it gets exactly those bits (open()
// applies the umask, so they are set again); without, 0666 less the umask.
sys::SysResult<Temporary> create_temporary(const RootedDir& dir, const fs::path& folder, std::string_view name,
                                           std::optional<mode_t> exact_mode) {
  for (std::uint64_t attempt = 0;; ++attempt) {
    fs::path below = folder / temporary_name(name, sys::now_nanoseconds() + attempt);
    auto file = dir.open_file(below, O_WRONLY | O_CREAT | O_EXCL, exact_mode.value_or(0666));
    if (!file) {
      if (file.error() == EEXIST && attempt < 16) continue;
      return tl::unexpected<sys::Errno>(file.error());
    }
    Temporary temp{std::move(*file), std::move(below)};
    if (exact_mode) {
      if (auto changed = sys::change_mode(temp.file.get(), *exact_mode); !changed) {
        (void)dir.remove_file(temp.below);
        return tl::unexpected<sys::Errno>(changed.error());
      }
    }
    return temp;
  }
}

sys::SysResult<void> copy_open_file(int from, int to) {
  char buffer[64 * 1024];
  off_t offset = 0;
  while (true) {
    ssize_t n = ::pread(from, buffer, sizeof buffer, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return tl::unexpected<sys::Errno>(errno);
    }
    if (n == 0) return {};
    PLUMEA_TRY_VOID(sys::write_all(to, std::string_view(buffer, static_cast<size_t>(n))));
    offset += n;
  }
}

// Copies the note to its backup through a temporary file and a rename, so a failed
// or interrupted copy never tears the backup before it.
Result<void> back_up(const RootedDir& dir, const Existing& existing, std::string_view label) {
  if (auto made = dir.create_directories(backups_folder); !made) {
    return fail(create_failure(dir.path() / backups_folder, made.error()));
  }
  std::string name = backup_name(label);
  auto failed = [&](sys::Errno err) {
    return fail(fmt::format("Unable to back up {}: {}", label, sys::error_text(err)));
  };
  auto temp = create_temporary(dir, backups_folder, name, existing.status.st_mode & permission_bits);
  if (!temp) return failed(temp.error());
  auto copied = copy_open_file(existing.file.get(), temp->file.get());
  if (copied) copied = temp->file.close();
  if (copied) copied = dir.rename(temp->below, fs::path(backups_folder) / name);
  if (!copied) {
    (void)dir.remove_file(temp->below);
    return failed(copied.error());
  }
  return {};
}

// Moves what the exchange swapped out to a free "(conflict n)" name beside the note;
// yields its label.
Result<std::string> keep_as_conflict_copy(const RootedDir& dir, const fs::path& swapped_out, const fs::path& note,
                                          std::string_view note_label) {
  std::string name = note.filename().native();
  for (unsigned n = 1;; ++n) {
    fs::path copy = note.parent_path() / conflict_copy_name(name, n);
    auto moved = dir.rename(swapped_out, copy, RootedDir::RenameMode::no_replace);
    if (moved) {
      auto slash = note_label.rfind('/');
      std::string folder = slash == std::string_view::npos ? "" : std::string(note_label.substr(0, slash + 1));
      return folder + name_text(copy.filename().native());
    }
    if (moved.error() != EEXIST || n >= 1000) {
      return fail(fmt::format("Unable to keep the version from outside of {}: {}", note_label,
                              sys::error_text(moved.error())));
    }
  }
}

// Puts the written temporary file at the note. With a note there, the two are swapped
// in one step and what came out is checked against what the save judged: anything
// else landed in between (a sync, say) and is kept beside the note, never lost.
Result<void> put_in_place(const RootedDir& dir, const Temporary& temp, const fs::path& note, std::string_view label,
                          const std::optional<Existing>& existing, bool expects_revision) {
  auto save_failure = [&](sys::Errno err) {
    (void)dir.remove_file(temp.below);
    return fail(fmt::format("Unable to save {}: {}", label, sys::error_text(err)));
  };
  if (!existing) {
    // Nothing was there: a file that appeared since is a conflict, unless the save
    // overrides whatever is there.
    auto mode = expects_revision ? RootedDir::RenameMode::no_replace : RootedDir::RenameMode::replace;
    auto placed = dir.rename(temp.below, note, mode);
    if (placed) return {};
    if (placed.error() == EEXIST) {
      (void)dir.remove_file(temp.below);
      return fail(changed_outside(label));
    }
    return save_failure(placed.error());
  }

  auto swapped = dir.rename(temp.below, note, RootedDir::RenameMode::exchange);
  if (!swapped && swapped.error() == ENOENT) {
    // The note went away since the check.
    if (expects_revision) {
      (void)dir.remove_file(temp.below);
      return fail(removed_outside(label));
    }
    auto placed = dir.rename(temp.below, note, RootedDir::RenameMode::no_replace);
    return placed ? Result<void>{} : save_failure(placed.error());
  }
  if (!swapped && swapped.error() == EINVAL) {
    // A file system without atomic exchange: replace as rename(2) does.
    auto placed = dir.rename(temp.below, note);
    return placed ? Result<void>{} : save_failure(placed.error());
  }
  if (!swapped) return save_failure(swapped.error());

  // temp.below now names what was at the note.
  auto out = dir.status(temp.below);
  if (out && S_ISREG(out->st_mode) && same_file(existing->status, *out)) {
    (void)dir.remove_file(temp.below);
    return {};
  }
  PLUMEA_TRY(copy, keep_as_conflict_copy(dir, temp.below, note, label));
  if (!expects_revision) return {};
  return fail(fmt::format("{} The version from outside was kept as {}.", changed_outside(label), copy));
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

Result<NoteWriteResult> write_note(const fs::path& root, std::string_view relative, std::string_view contents,
                                   const std::optional<std::string>& expected_revision) {
  PLUMEA_TRY(path, resolve_within(root, relative));
  PLUMEA_TRY_VOID(ensure_manageable(root, path));
  PLUMEA_TRY_VOID(ensure_note_path(path));
  PLUMEA_TRY(label, relative_label(root, path));
  PLUMEA_TRY(dir, open_checked_root(root));
  PLUMEA_TRY(note, below_root(dir, path));
  fs::path folder = note.parent_path();
  if (note.filename().empty()) return fail("Path has no file name.");

  PLUMEA_TRY(existing, open_existing(dir, note, path));
  if (expected_revision) {
    if (existing) {
      if (revision_from_status(existing->status) != *expected_revision) return fail(changed_outside(label));
    } else if (!expected_revision->empty()) {
      // The page saw this note, so it was deleted since (by another device, say):
      // writing it again would undo that delete without a word.
      return fail(removed_outside(label));
    }
  }

  if (auto made = dir.create_directories(folder); !made) return fail(create_failure(path.parent_path(), made.error()));
  if (existing) PLUMEA_TRY_VOID(back_up(dir, *existing, label));

  // An existing note's permission bits are kept exactly.
  std::optional<mode_t> mode;
  if (existing) mode = existing->status.st_mode & permission_bits;
  auto temp = create_temporary(dir, folder, note.filename().native(), mode);
  if (!temp) return fail(fmt::format("Unable to write {}: {}", label, sys::error_text(temp.error())));
  auto written = sys::write_all(temp->file.get(), contents);
  if (written) written = sys::sync_file(temp->file.get());
  if (!written) {
    (void)dir.remove_file(temp->below);
    return fail(fmt::format("Unable to write {}: {}", label, sys::error_text(written.error())));
  }
  PLUMEA_TRY_VOID(put_in_place(dir, *temp, note, label, existing, expected_revision.has_value()));

  // The note is saved from here on: a folder that cannot be synced does not turn the
  // save into a failure. The revision is taken after the rename, which sets the
  // change time, from the written file itself.
  (void)dir.sync_directory(folder);
  auto st = sys::file_status(temp->file.get());
  if (!st) return fail(fmt::format("Unable to read {}: {}", display(path), sys::error_text(st.error())));
  (void)temp->file.close();
  return NoteWriteResult{std::move(label), revision_from_status(*st)};
}

Result<std::optional<std::string>> note_revision(const fs::path& root, std::string_view relative) {
  PLUMEA_TRY(path, resolve_within(root, relative));
  PLUMEA_TRY(dir, open_checked_root(root));
  PLUMEA_TRY(below, below_root(dir, path));
  auto file = dir.open_file(below, O_PATH);
  if (!file) return std::optional<std::string>{};
  PLUMEA_TRY_VOID(ensure_note_path(path));
  auto st = sys::file_status(file->get());
  if (!st) return fail(fmt::format("Unable to read {}: {}", display(path), sys::error_text(st.error())));
  return std::optional<std::string>{revision_from_status(*st)};
}

}  // namespace plumea_lib::workspace
