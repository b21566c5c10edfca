#include "files.hpp"

#include <fcntl.h>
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

constexpr const char* backups_folder = ".plumea/backups";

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
Result<void> back_up(const RootedDir& dir, const ExistingFile& existing, std::string_view label) {
  if (auto made = dir.create_directories(backups_folder); !made) {
    return fail(fmt::format("Unable to create {}: {}", display(dir.path() / backups_folder),
                            sys::error_text(made.error())));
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

}  // namespace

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

Result<NoteWriteResult> write_note(const WorkspaceRoot& root, std::string_view relative, std::string_view contents,
                                   const std::optional<std::string>& expected_revision) {
  PLUMEA_TRY(path, resolve_within(root, relative));
  PLUMEA_TRY_VOID(ensure_manageable(root, path));
  PLUMEA_TRY_VOID(ensure_note_path(path));
  PLUMEA_TRY(label, relative_label(root, path));
  PLUMEA_TRY(dir, open_checked_root(root));
  PLUMEA_TRY(note, below_root(dir, path));
  if (note.filename().empty()) return fail("Path has no file name.");

  const WriteTarget target{dir, std::move(note), path, std::move(label)};
  PLUMEA_TRY(existing, check_expected_revision(target, expected_revision));
  if (existing) PLUMEA_TRY_VOID(back_up(dir, *existing, target.label));
  PLUMEA_TRY(revision, replace_checked(target, contents, existing, expected_revision.has_value()));
  return NoteWriteResult{target.label, std::move(revision)};
}

Result<std::optional<std::string>> note_revision(const WorkspaceRoot& root, std::string_view relative) {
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
