/*
 * Reads and writes the page's JSON files inside a workspace. Either way, the relative path is
 * first turned into a checked one below an opened root, and the caller's `allowed` then judges the
 * resolved path before the file is opened. A read takes status and bytes from one open handle, so
 * text and revision belong to the same file. A write judges the disk against the revision it is
 * given, then swaps the new text in.
 */
#include "data_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include <fmt/format.h>

#include "guard.hpp"
#include "sys.hpp"
#include "text.hpp"

namespace plumea_lib::workspace {

namespace {

constexpr std::string_view data_file_ending = ".json";

std::string read_failure(const fs::path& path, sys::Errno err) {
  return fmt::format("Unable to read {}: {}", display(path), sys::error_text(err));
}

struct CheckedDataFile {
  fs::path path;  // resolved, absolute
  std::string label;
  RootedDir dir;
  fs::path below;
};

// The steps shared by read and write. The opened root travels in the result, so the file is later
// reached through this same handle.
Result<CheckedDataFile> check_data_file(const WorkspaceRoot& root, std::string_view relative) {
  PLUMEA_TRY(path, resolve_within(root, relative));
  PLUMEA_TRY_VOID(ensure_data_file_path(root, path));
  PLUMEA_TRY(label, relative_label(root, path));
  PLUMEA_TRY(dir, open_checked_root(root));
  PLUMEA_TRY(below, below_root(dir, path));
  return CheckedDataFile{std::move(path), std::move(label), std::move(dir), std::move(below)};
}

}  // namespace

bool is_data_file_name(std::string_view name) {
  // Strictly longer than the ending: "a.json" passes, while ".json" alone and "a.JSON" do not.
  return name.size() > data_file_ending.size() && name.ends_with(data_file_ending);
}

Result<void> ensure_data_file_path(const WorkspaceRoot& root, const fs::path& path) {
  PLUMEA_TRY(canonical, canonical_root(root));
  if (same_path(path, canonical)) return fail("The workspace root cannot be changed from inside Plumea.");
  const fs::path sidecar = canonical / sidecar_name;
  if (is_within(path, sidecar) && !same_path(path.parent_path(), sidecar)) {
    return fail(fmt::format("{} holds Plumea's own files and cannot be changed here.", sidecar_name));
  }
  if (!is_data_file_name(path.filename().native())) {
    return fail("Plumea keeps its data only in files named *.json.");
  }
  if (sys::is_directory(path)) return fail(fmt::format("{} is a folder.", display(path)));
  return {};
}

Result<std::optional<DataFileRead>> read_data_file(const WorkspaceRoot& root, std::string_view relative,
                                                   const std::function<bool(const fs::path&)>& allowed) {
  PLUMEA_TRY(checked, check_data_file(root, relative));
  if (!allowed(checked.path)) return fail(fmt::format("forbidden path: {}", display(checked.path)));
  // O_NONBLOCK: a FIFO named like a data file must not hold the reader.
  auto file = checked.dir.open_file(checked.below, O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (!file) {
    // Nothing there, or only a dangling link: a write then creates the file.
    if (file.error() == ENOENT || file.error() == ELOOP || file.error() == ENOTDIR) {
      return std::optional<DataFileRead>{};
    }
    return fail(read_failure(checked.path, file.error()));
  }
  // Taken before the bytes: if the file is written during the read, the revision returned is the
  // older one, and a later write against it meets a mismatch.
  auto st = sys::file_status(file->get());
  if (!st) return fail(read_failure(checked.path, st.error()));
  if (!S_ISREG(st->st_mode)) return fail(read_failure(checked.path, EINVAL));
  const auto size = static_cast<std::uint64_t>(st->st_size);
  if (size > sys::max_file_bytes) return fail(sys::too_large_message(checked.path, size));
  auto bytes = sys::read_all(file->get());
  // The size test above saw only the status; a file that has grown since can still turn out too
  // large here.
  if (!bytes && bytes.error() == EFBIG) return fail(sys::too_large_message(checked.path, size));
  if (!bytes) return fail(read_failure(checked.path, bytes.error()));
  bool replaced = false;
  std::string text = lossy_utf8(*bytes, replaced);
  if (replaced) return fail(fmt::format("Unable to read {}: the file is not UTF-8 text.", display(checked.path)));
  return std::optional<DataFileRead>(DataFileRead{std::move(text), revision_from_status(*st)});
}

Result<WrittenFile> write_data_file(const WorkspaceRoot& root, std::string_view relative, std::string_view contents,
                                    const std::optional<std::string>& expected_revision,
                                    const std::function<bool(const fs::path&)>& allowed) {
  PLUMEA_TRY(checked, check_data_file(root, relative));
  if (!allowed(checked.path)) return fail(fmt::format("forbidden path: {}", display(checked.path)));
  // The target refers to `checked.dir`, so `checked` must outlive it. Its path and label are moved
  // out here; later code takes them from `target`.
  const WriteTarget target{checked.dir, std::move(checked.below), std::move(checked.path), std::move(checked.label)};
  PLUMEA_TRY(existing, check_expected_revision(target, expected_revision));
  // An expected "" still counts as an expectation, which is why has_value() is passed and not
  // whether the text is empty.
  PLUMEA_TRY(revision, replace_checked(target, contents, existing, expected_revision.has_value()));
  return WrittenFile{target.label, std::move(revision)};
}

Json to_json(const std::optional<DataFileRead>& read) {
  // Null tells a missing file from an empty one, which has "" as its text.
  if (!read) return Json(nullptr);
  return Json{{"text", read->text}, {"revision", read->revision}};
}

}  // namespace plumea_lib::workspace
