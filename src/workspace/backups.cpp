/*
 * Makes the backups folder and copies a note into it from an already open descriptor.
 * copy_to_backup fills a temporary file in the backup's own folder and renames it over the backup
 * last, so a failure on the way leaves the earlier backup as it was. The folder must exist by
 * then, since create_temporary only opens it.
 */
#include "backups.hpp"

#include <unistd.h>

#include <cerrno>

#include <fmt/format.h>

#include "names.hpp"
#include "sys.hpp"
#include "text.hpp"

namespace plumea_lib::workspace {

namespace {

sys::SysResult<void> copy_open_file(int from, int to) {
  char buffer[64 * 1024];
  off_t offset = 0;
  while (true) {
    // pread ignores the descriptor's own position, so the copy starts at byte 0 whatever was read
    // before.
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

}  // namespace

fs::path backup_path(std::string_view label) { return fs::path(backups_folder) / backup_name(label); }

Result<void> prepare_backups_folder(const RootedDir& dir) {
  if (auto made = dir.create_directories(backups_folder); !made) {
    return fail(fmt::format("Unable to create {}: {}", display(dir.path() / backups_folder),
                            sys::error_text(made.error())));
  }
  return {};
}

Result<void> copy_to_backup(const RootedDir& dir, const ExistingFile& existing, const fs::path& backup,
                            std::string_view label) {
  auto failed = [&](sys::Errno err) {
    return fail(fmt::format("Unable to back up {}: {}", label, sys::error_text(err)));
  };
  auto temp = create_temporary(dir, backup.parent_path(), backup.filename().native(),
                               existing.status.st_mode & permission_bits);
  if (!temp) return failed(temp.error());
  auto copied = copy_open_file(existing.file.get(), temp->file.get());
  // Each step runs only if the one before succeeded. Syncing before the rename keeps the backup's
  // name from pointing at contents not yet on disk.
  if (copied) copied = sys::sync_file(temp->file.get());
  if (copied) copied = temp->file.close();
  if (copied) copied = dir.rename(temp->below, backup);
  if (!copied) {
    discard(*temp);
    return failed(copied.error());
  }
  return {};
}

}  // namespace plumea_lib::workspace
