#include "checked_write.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <fmt/format.h>

#include "backups.hpp"
#include "names.hpp"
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

// The file as it is now; none when nothing (or only a dangling link) is there.
Result<std::optional<ExistingFile>> open_existing(const WriteTarget& target) {
  auto unreadable = [&](sys::Errno err) {
    return fail(fmt::format("Unable to read {}: {}", display(target.path), sys::error_text(err)));
  };
  // O_NONBLOCK: a pipe planted at the name must not hang the save.
  auto file = target.dir.open_file(target.below, O_RDONLY | O_NONBLOCK);
  if (!file) {
    if (file.error() == ENOENT || file.error() == ELOOP || file.error() == ENOTDIR) {
      return std::optional<ExistingFile>{};
    }
    return unreadable(file.error());
  }
  auto st = sys::file_status(file->get());
  if (!st) return unreadable(st.error());
  if (!S_ISREG(st->st_mode)) return unreadable(EINVAL);
  return std::optional<ExistingFile>(ExistingFile{std::move(*file), *st});
}

// Tries the conflict-copy names for the target's file in order, with `move_to` renaming
// the kept version to one: numbered while one of the first thousand is free, then
// named by the time. Yields the copy's label.
template <class MoveTo>
sys::SysResult<std::string> first_free_conflict_copy(const WriteTarget& target, MoveTo&& move_to) {
  const std::string name = target.below.filename().native();
  auto try_name = [&](const std::string& copy_name) -> sys::SysResult<std::string> {
    PLUMEA_TRY_VOID(move_to(copy_name));
    auto slash = target.label.rfind('/');
    std::string folder = slash == std::string::npos ? "" : target.label.substr(0, slash + 1);
    return folder + name_text(copy_name);
  };
  for (unsigned n = 1; n <= max_numbered_conflict_copies; ++n) {
    auto kept = try_name(conflict_copy_name(name, std::to_string(n)));
    if (kept || kept.error() != EEXIST) return kept;
  }
  sys::SysResult<std::string> kept = tl::unexpected<sys::Errno>(EEXIST);
  for (std::uint64_t attempt = 0; attempt < 16 && !kept && kept.error() == EEXIST; ++attempt) {
    kept = try_name(conflict_copy_name(name, std::to_string(sys::now_nanoseconds() + attempt)));
  }
  return kept;
}

// After the temporary file is written, every step acts on entries of the folder it was
// made in, through the descriptor held since: should that folder's path lead elsewhere
// meanwhile (a folder swapped for a link), nothing is done through it, and nothing is
// left behind in the folder either.
std::string temp_name(const Temporary& temp) { return temp.below.filename().native(); }
std::string target_name(const WriteTarget& target) { return target.below.filename().native(); }

sys::SysResult<void> rename_beside(const Temporary& temp, const std::string& from, const std::string& to,
                                   unsigned flags) {
  if (::renameat2(temp.folder.get(), from.c_str(), temp.folder.get(), to.c_str(), flags) != 0) {
    return tl::unexpected<sys::Errno>(errno);
  }
  return {};
}

sys::SysResult<struct stat> status_beside(const Temporary& temp, const std::string& name) {
  struct stat st {};
  if (::fstatat(temp.folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return tl::unexpected<sys::Errno>(errno);
  }
  return st;
}

// What is under the temporary name now, kept beside the target under a free
// conflict-copy name.
sys::SysResult<std::string> keep_temporary_as_conflict_copy(const WriteTarget& target, const Temporary& temp) {
  return first_free_conflict_copy(target, [&](const std::string& copy_name) {
    return rename_beside(temp, temp_name(temp), copy_name, RENAME_NOREPLACE);
  });
}

// Swaps the temporary file and the target back after a swap that cannot stand, so the
// version that was there is the file again. What comes back under the temporary name is
// normally the text just written, and is removed; should yet another version have landed
// in between, that one is kept under a conflict-copy name instead. False when the swap
// back failed, the swapped-out version then still under the temporary name.
bool undo_swap(const WriteTarget& target, const Temporary& temp) {
  if (!rename_beside(temp, temp_name(temp), target_name(target), RENAME_EXCHANGE)) return false;
  auto back = status_beside(temp, temp_name(temp));
  auto written = sys::file_status(temp.file.get());
  if (back && written && back->st_dev == written->st_dev && back->st_ino == written->st_ino) {
    discard(temp);
  } else {
    (void)keep_temporary_as_conflict_copy(target, temp);
  }
  return true;
}

// The backup could not be made after the swap: the swap is undone, so the version the
// save would have replaced stays the file and is never lost. Should even that fail, it
// is kept under a conflict-copy name.
Result<void> fail_for_backup(const WriteTarget& target, const Temporary& temp, Result<void> backed_up) {
  if (undo_swap(target, temp)) return backed_up;
  auto copy = keep_temporary_as_conflict_copy(target, temp);
  if (!copy) {
    return fail(fmt::format("{} Your text was saved, and the version it replaced is {}.", backed_up.error(),
                            name_text(temp.below.filename().native())));
  }
  return fail(fmt::format("{} Your text was saved, and the version it replaced was kept as {}.", backed_up.error(),
                          *copy));
}

// What the swap took out was not the file the check judged: another version landed in
// between. The judged version becomes the backup (copied: its file may be gone), and the
// outside one is kept under a conflict-copy name. When either cannot be made, the two
// are swapped back, so the outside version stays the file and the new text is not written.
Result<void> keep_outside_version(const WriteTarget& target, const Temporary& temp, const ExistingFile& existing,
                                  bool expects_revision, const std::optional<fs::path>& backup) {
  if (backup) {
    if (auto copied = copy_to_backup(target.dir, existing, *backup, target.label); !copied) {
      return fail_for_backup(target, temp, std::move(copied));
    }
  }
  auto copy = keep_temporary_as_conflict_copy(target, temp);
  if (!copy) {
    if (!undo_swap(target, temp)) {
      return fail(fmt::format("{} The version from outside was kept as {}, since no conflict copy could be made: {}",
                              changed_outside(target.label), name_text(temp.below.filename().native()),
                              sys::error_text(copy.error())));
    }
    return fail(fmt::format("{} Your text was not saved, since no conflict copy of the version from outside could "
                            "be made: {}",
                            changed_outside(target.label), sys::error_text(copy.error())));
  }
  if (!expects_revision) return {};
  return fail(fmt::format("{} The version from outside was kept as {}.", changed_outside(target.label), *copy));
}

// Renames what is under the temporary name to the backup, from the held folder into
// the backups folder opened below the root.
bool move_into_backup(const RootedDir& dir, const Temporary& temp, const fs::path& backup) {
  auto backups = dir.open_parent(backup);
  return backups && ::renameat(temp.folder.get(), temp_name(temp).c_str(), backups->folder.get(),
                               backups->name.c_str()) == 0;
}

// The version the write replaced, now under the temporary name, becomes the backup by
// one rename: it is the very file the check judged and nothing writes it again. A file
// with other links could still be written through them, so that one is copied. Where
// neither works, the save fails with the replaced version back in place.
Result<void> retire_replaced_version(const WriteTarget& target, const Temporary& temp, const ExistingFile& existing,
                                     const std::optional<fs::path>& backup) {
  const RootedDir& dir = target.dir;
  if (backup) {
    if (existing.status.st_nlink == 1 && move_into_backup(dir, temp, *backup)) return {};
    if (auto copied = copy_to_backup(dir, existing, *backup, target.label); !copied) {
      return fail_for_backup(target, temp, std::move(copied));
    }
  }
  discard(temp);
  return {};
}

// Puts the written temporary file at the target. With a file there, the two are
// swapped in one step and what came out is checked against what the write judged:
// anything else landed in between (a sync, say) and is kept beside the file.
Result<void> put_in_place(const WriteTarget& target, const Temporary& temp,
                          const std::optional<ExistingFile>& existing, bool expects_revision,
                          const std::optional<fs::path>& backup) {
  const RootedDir& dir = target.dir;
  auto save_failure = [&](sys::Errno err) {
    discard(temp);
    return fail(fmt::format("Unable to save {}: {}", target.label, sys::error_text(err)));
  };
  if (!existing) {
    // Nothing was there: a file that appeared since is a conflict, unless the write
    // overrides whatever is there.
    auto placed = rename_beside(temp, temp_name(temp), target_name(target), expects_revision ? RENAME_NOREPLACE : 0);
    if (placed) return {};
    if (placed.error() == EEXIST) {
      discard(temp);
      return fail(changed_outside(target.label));
    }
    return save_failure(placed.error());
  }

  auto swapped = rename_beside(temp, temp_name(temp), target_name(target), RENAME_EXCHANGE);
  if (!swapped && swapped.error() == ENOENT) {
    // The file went away since the check.
    if (expects_revision) {
      discard(temp);
      return fail(removed_outside(target.label));
    }
    auto placed = rename_beside(temp, temp_name(temp), target_name(target), RENAME_NOREPLACE);
    return placed ? Result<void>{} : save_failure(placed.error());
  }
  if (!swapped && swapped.error() == EINVAL) {
    // A file system without atomic exchange: the backup is copied first, then the
    // file is replaced as rename(2) does.
    if (backup) {
      if (auto copied = copy_to_backup(dir, *existing, *backup, target.label); !copied) {
        discard(temp);
        return copied;
      }
    }
    auto placed = rename_beside(temp, temp_name(temp), target_name(target), 0);
    return placed ? Result<void>{} : save_failure(placed.error());
  }
  if (!swapped) return save_failure(swapped.error());

  // The temporary name now names what was at the target.
  auto out = status_beside(temp, temp_name(temp));
  if (out && S_ISREG(out->st_mode) && same_file(existing->status, *out)) {
    return retire_replaced_version(target, temp, *existing, backup);
  }
  return keep_outside_version(target, temp, *existing, expects_revision, backup);
}

}  // namespace

std::string changed_outside(std::string_view label) {
  return fmt::format("{} changed outside Plumea since it was opened.", label);
}

std::string removed_outside(std::string_view label) {
  return fmt::format("{} was removed outside Plumea since it was opened.", label);
}

bool same_file(const struct stat& before, const struct stat& now) {
  return before.st_dev == now.st_dev && before.st_ino == now.st_ino && before.st_size == now.st_size &&
         before.st_mtim.tv_sec == now.st_mtim.tv_sec && before.st_mtim.tv_nsec == now.st_mtim.tv_nsec;
}

sys::SysResult<std::string> keep_as_conflict_copy(const WriteTarget& target, const fs::path& swapped_out) {
  return first_free_conflict_copy(target, [&](const std::string& copy_name) {
    return target.dir.rename(swapped_out, target.below.parent_path() / copy_name, RootedDir::RenameMode::no_replace);
  });
}

std::string revision_from_status(const struct stat& st) {
  // The inode comes last: sync engines carry the other device's modification time
  // over when they rename its version into place, but that version is another inode,
  // so a file replaced by one of the same size and time still gets a new revision.
  // A change of permissions, links or extended attributes leaves all three alone.
  return fmt::format("{}-{}-{}", nanoseconds_text(st.st_mtim), static_cast<unsigned long long>(st.st_size),
                     static_cast<unsigned long long>(st.st_ino));
}

void discard(const Temporary& temp) {
  if (temp.folder.get() >= 0) (void)::unlinkat(temp.folder.get(), temp.below.filename().c_str(), 0);
}

sys::SysResult<Temporary> create_temporary(const RootedDir& dir, const fs::path& folder, std::string_view name,
                                           std::optional<mode_t> exact_mode) {
  PLUMEA_TRY(held, dir.open_file(folder, O_PATH | O_DIRECTORY));
  for (std::uint64_t attempt = 0;; ++attempt) {
    const std::string temp_name = temporary_name(name, sys::now_nanoseconds() + attempt);
    // open() applies the umask, so exact bits are set again below.
    int fd = ::openat(held.get(), temp_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                      exact_mode.value_or(0666));
    if (fd < 0) {
      if (errno == EEXIST && attempt < 16) continue;
      return tl::unexpected<sys::Errno>(errno);
    }
    Temporary temp{sys::FileHandle(fd), folder / temp_name, std::move(held)};
    if (exact_mode) {
      if (auto changed = sys::change_mode(temp.file.get(), *exact_mode); !changed) {
        discard(temp);
        return tl::unexpected<sys::Errno>(changed.error());
      }
    }
    return temp;
  }
}

Result<std::optional<ExistingFile>> check_expected_revision(const WriteTarget& target,
                                                            const std::optional<std::string>& expected_revision) {
  PLUMEA_TRY(existing, open_existing(target));
  if (!expected_revision) return existing;
  if (existing) {
    if (revision_from_status(existing->status) != *expected_revision) return fail(changed_outside(target.label));
  } else if (!expected_revision->empty()) {
    // The writer saw this file, so it was deleted since (by another device, say):
    // writing it again would undo that delete without a word.
    return fail(removed_outside(target.label));
  }
  return existing;
}

Result<std::string> replace_checked(const WriteTarget& target, std::string_view contents,
                                    const std::optional<ExistingFile>& existing, bool expects_revision,
                                    const std::optional<fs::path>& backup) {
  const RootedDir& dir = target.dir;
  fs::path folder = target.below.parent_path();
  if (auto made = dir.create_directories(folder); !made) {
    return fail(fmt::format("Unable to create {}: {}", display(target.path.parent_path()),
                            sys::error_text(made.error())));
  }
  // An existing file's permission bits are kept exactly.
  std::optional<mode_t> mode;
  if (existing) mode = existing->status.st_mode & permission_bits;
  auto temp = create_temporary(dir, folder, target.below.filename().native(), mode);
  if (!temp) return fail(fmt::format("Unable to write {}: {}", target.label, sys::error_text(temp.error())));
  auto written = sys::write_all(temp->file.get(), contents);
  if (written) written = sys::sync_file(temp->file.get());
  if (!written) {
    discard(*temp);
    return fail(fmt::format("Unable to write {}: {}", target.label, sys::error_text(written.error())));
  }
  PLUMEA_TRY_VOID(put_in_place(target, *temp, existing, expects_revision, backup));

  // The file is written from here on: a folder that cannot be synced does not turn
  // the write into a failure. The revision is taken after the rename, which sets the
  // change time, from the written file itself.
  // The backups folder is not synced: its new entry is a file already on disk, and
  // until the journal carries the rename the backup before it is still there, whole.
  (void)dir.sync_directory(folder);
  auto st = sys::file_status(temp->file.get());
  if (!st) return fail(fmt::format("Unable to read {}: {}", display(target.path), sys::error_text(st.error())));
  (void)temp->file.close();
  return revision_from_status(*st);
}

}  // namespace plumea_lib::workspace
