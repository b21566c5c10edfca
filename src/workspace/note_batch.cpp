#include "note_batch.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include <fmt/format.h>

#include "files.hpp"
#include "guard.hpp"
#include "sys.hpp"
#include "text.hpp"

namespace plumea_lib::workspace {

namespace {

using sys::FileHandle;

std::string read_failure(const fs::path& path, sys::Errno err) {
  return fmt::format("Unable to read {}: {}", display(path), sys::error_text(err));
}

std::string forbidden(const fs::path& path) { return fmt::format("forbidden path: {}", display_echo(path.native())); }

// The note's bytes, read straight into a buffer of the size its status gives (at most
// max_file_bytes, checked before); a file that grew past that limit meanwhile is EFBIG.
sys::SysResult<std::string> read_all(int fd, const struct stat& st) {
  std::string bytes(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0, '\0');
  std::size_t filled = 0;
  char more[16 * 1024];
  while (true) {
    // Into the note's own size first; a file that grew goes on through a small buffer.
    const bool into_bytes = filled < bytes.size();
    char* target = into_bytes ? bytes.data() + filled : more;
    const std::size_t room = into_bytes ? bytes.size() - filled : sizeof more;
    ssize_t n = ::read(fd, target, room);
    if (n < 0) {
      if (errno == EINTR) continue;
      return tl::unexpected<sys::Errno>(errno);
    }
    if (n == 0) break;
    if (into_bytes) {
      filled += static_cast<std::size_t>(n);
    } else {
      if (bytes.size() + static_cast<std::size_t>(n) > sys::max_file_bytes) return tl::unexpected<sys::Errno>(EFBIG);
      bytes.append(more, static_cast<std::size_t>(n));
      filled = bytes.size();
    }
  }
  bytes.resize(filled);
  return bytes;
}

// The checks the single read makes once the note is open: Markdown name and no
// folder (of where it really leads), then the page's scope. The revision comes from
// the same fstat the bytes are read under.
NoteReadOutcome read_open_note(FileHandle file, const fs::path& given, const fs::path& real,
                               const ScopeCheck& allowed) {
  auto st = sys::file_status(file.get());
  if (!st) return fail(read_failure(given, st.error()));
  if (!has_note_extension(real)) return fail("Plumea only writes Markdown files.");
  if (S_ISDIR(st->st_mode)) return fail(fmt::format("{} is a folder.", display(real)));
  if (!allowed(real)) return fail(forbidden(given));
  // A FIFO or a device named like a note has no contents to show.
  if (!S_ISREG(st->st_mode)) return fail(read_failure(given, EINVAL));
  const auto size = static_cast<std::uint64_t>(st->st_size);
  if (size > sys::max_file_bytes) return fail(sys::too_large_message(given, size));
  auto bytes = read_all(file.get(), *st);
  if (!bytes && bytes.error() == EFBIG) {
    // It grew past the limit while it was read.
    auto grown = sys::file_status(file.get());
    return fail(sys::too_large_message(given, grown ? static_cast<std::uint64_t>(grown->st_size) : size));
  }
  if (!bytes) return fail(read_failure(given, bytes.error()));
  NoteRead read;
  read.revision = revision_from_status(*st);
  read.size = bytes->size();
  read.text = lossy_utf8(*bytes, read.lossy);
  // NUL is valid UTF-8 but no text holds it: bytes with NULs are text in another
  // encoding (UTF-16 or UTF-32 without a byte-order mark), which an edit would ruin.
  if (bytes->find('\0') != std::string::npos) read.lossy = true;
  return read;
}

// O_NONBLOCK: a FIFO named like a note must not hold the reader.
constexpr int note_open_flags = O_RDONLY | O_NOCTTY | O_NONBLOCK;

// A note with a link on the way: the guard resolves it, and the resolved path is then
// opened below the root without following anything, as every other file operation does.
NoteReadOutcome read_through_guard(const RootedDir& root, std::string_view relative, const fs::path& given,
                                   const ScopeCheck& allowed) {
  PLUMEA_TRY(resolved, resolve_within(root.path(), relative));
  PLUMEA_TRY(below, below_root(root, resolved));
  auto file = root.open_file(below, note_open_flags);
  if (!file) {
    sys::Errno err = file.error();
    // The guard leaves only a dangling link unresolved; reading it finds nothing.
    auto entry = root.status(below);
    if (err == ELOOP && entry && S_ISLNK(entry->st_mode)) err = ENOENT;
    return fail(read_failure(given, err));
  }
  return read_open_note(std::move(*file), given, resolved, allowed);
}

NoteReadOutcome read_note_at(const RootedDir& root, std::string_view relative, const ScopeCheck& allowed) {
  PLUMEA_TRY(names, label_names(relative));
  std::string inner;
  for (const auto& name : names) {
    if (!inner.empty()) inner += '/';
    inner += name;
  }
  const fs::path given = inner.empty() ? root.path() : root.path() / inner;
  // Most notes have no link on the way: then the root and the names are where the note lies.
  auto file = root.open_file(inner, note_open_flags);
  if (file) return read_open_note(std::move(*file), given, given, allowed);
  if (file.error() == ELOOP) return read_through_guard(root, relative, given, allowed);
  return fail(read_failure(given, file.error()));
}

// One note of a batch: whatever fails while it is read, memory included, fails that note
// alone and the others still load.
NoteReadOutcome read_one_of_many(const RootedDir& root, std::string_view relative, const ScopeCheck& allowed) {
  try {
    return read_note_at(root, relative, allowed);
  } catch (const std::bad_alloc&) {
    return fail(read_failure(root.path() / std::string(relative), ENOMEM));
  }
}

// The page's rule for note files: a name ending in .md or .markdown, ASCII letters in any case.
bool has_markdown_ending(std::string_view name) {
  auto ends_with = [name](std::string_view ending) {
    if (name.size() < ending.size()) return false;
    auto tail = name.substr(name.size() - ending.size());
    for (std::size_t i = 0; i < ending.size(); ++i) {
      char c = tail[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != ending[i]) return false;
    }
    return true;
  };
  return ends_with(".md") || ends_with(".markdown");
}

bool is_skipped_folder(std::string_view name, int depth) {
  return name.starts_with('.') || name == "node_modules" || (depth == 0 && name == "data");
}

// The entries of the folder at `below`, or the failure its own listing would give.
Result<std::vector<sys::DirEntry>> list_folder(const RootedDir& root, const fs::path& below, const ScopeCheck& allowed,
                                               sys::Errno& err) {
  const fs::path path = below.empty() ? root.path() : root.path() / below;
  err = 0;
  if (!allowed(path)) return fail(forbidden(path));
  auto entries = root.list_directory(below);
  if (!entries) {
    err = entries.error();
    return fail(read_failure(path, err));
  }
  return std::move(*entries);
}

// Walks the folders of the listing at `label` (`below` the root). A folder that cannot be
// listed is reported and the walk goes on with its siblings.
void walk(const RootedDir& root, std::vector<sys::DirEntry> entries, const fs::path& below, const std::string& label,
          int depth, const ScopeCheck& allowed, NoteScan& scan) {
  struct Child {
    std::string name;
    std::string label;
  };
  std::vector<Child> folders;
  for (auto& entry : entries) {
    std::string text = name_text(entry.name);
    std::string child = label.empty() ? text : label + "/" + text;
    if (entry.type == sys::EntryType::directory) {
      if (is_skipped_folder(text, depth)) continue;
      if (depth + 1 > max_scan_depth) {
        scan.truncated = true;
        continue;
      }
      folders.push_back({std::move(entry.name), std::move(child)});
    } else if (entry.type == sys::EntryType::file && !is_hidden_name(entry.name) && has_markdown_ending(entry.name)) {
      // A name with a leading dot is no note (the page's scope never reaches it), so a
      // `.draft.md` is passed over like a dot-named folder, and `..md` with it.
      scan.files.push_back(std::move(child));
    }
  }
  for (auto& folder : folders) {
    const fs::path inner = below / folder.name;
    sys::Errno err = 0;
    auto listed = list_folder(root, inner, allowed, err);
    // Removed since its parent was listed: nothing is there to show.
    if (!listed && err == ENOENT) continue;
    scan.folders.push_back(folder.label);
    if (!listed) {
      scan.unreadable.push_back({folder.label, std::move(listed).error()});
      continue;
    }
    walk(root, std::move(*listed), inner, folder.label, depth + 1, allowed, scan);
  }
}

}  // namespace

Result<NoteScan> scan_notes_in(const RootedDir& root, const ScopeCheck& allowed) {
  sys::Errno err = 0;
  PLUMEA_TRY(entries, list_folder(root, fs::path(), allowed, err));
  NoteScan scan;
  walk(root, std::move(entries), fs::path(), "", 0, allowed, scan);
  return scan;
}

Result<NoteScan> scan_notes(const WorkspaceRoot& root, const ScopeCheck& allowed) {
  PLUMEA_TRY(dir, open_checked_root(root));
  return scan_notes_in(dir, allowed);
}

NoteReadOutcome read_note_in(const RootedDir& root, std::string_view relative, const ScopeCheck& allowed) {
  return read_one_of_many(root, relative, allowed);
}

NoteReadOutcome read_note(const WorkspaceRoot& root, std::string_view relative, const ScopeCheck& allowed) {
  PLUMEA_TRY(dir, open_checked_root(root));
  return read_note_at(dir, relative, allowed);
}

Result<void> ensure_batch_fits(std::size_t count) {
  if (count <= max_notes_per_read) return {};
  return fail(fmt::format("One read takes at most {} notes; {} were asked for.", max_notes_per_read, count));
}

void read_notes_each(const WorkspaceRoot& root, const std::vector<std::string>& relatives, const ScopeCheck& allowed,
                     const std::function<void(NoteReadOutcome)>& take) {
  auto dir = open_checked_root(root);
  for (const auto& relative : relatives) {
    if (!dir) {
      take(fail(dir.error()));
    } else {
      take(read_one_of_many(*dir, relative, allowed));
    }
  }
}

std::vector<NoteReadOutcome> read_notes(const WorkspaceRoot& root, const std::vector<std::string>& relatives,
                                        const ScopeCheck& allowed) {
  std::vector<NoteReadOutcome> outcomes;
  outcomes.reserve(relatives.size());
  read_notes_each(root, relatives, allowed,
                  [&outcomes](NoteReadOutcome outcome) { outcomes.push_back(std::move(outcome)); });
  return outcomes;
}

Json to_json(const NoteScan& scan) {
  Json value{{"folders", scan.folders}, {"files", scan.files}, {"truncated", scan.truncated}};
  if (!scan.unreadable.empty()) value["unreadable"] = to_json(scan.unreadable);
  return value;
}

Json to_json(const std::vector<UnreadableFolder>& unreadable) {
  Json list = Json::array();
  for (const auto& folder : unreadable) list.push_back(Json{{"path", folder.label}, {"error", folder.error}});
  return list;
}

Json to_json(const NoteReadOutcome& outcome) {
  if (!outcome) return Json{{"error", outcome.error()}};
  Json value{{"text", outcome->text}, {"revision", outcome->revision}};
  if (outcome->lossy) value["lossy"] = true;
  return value;
}

}  // namespace plumea_lib::workspace
