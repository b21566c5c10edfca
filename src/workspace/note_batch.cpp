#include "note_batch.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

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

std::string forbidden(const fs::path& path) { return fmt::format("forbidden path: {}", display(path)); }

// The page's label as names, with the guard's refusals ("" and "." pieces dropped).
Result<std::vector<std::string_view>> label_names(std::string_view relative) {
  if (relative.find('\0') != std::string_view::npos) return fail("Path contains an invalid character.");
  if (relative.starts_with('/')) return fail("Path must be relative to the workspace.");
  std::vector<std::string_view> names;
  std::size_t start = 0;
  while (start <= relative.size()) {
    std::size_t end = relative.find('/', start);
    if (end == std::string_view::npos) end = relative.size();
    std::string_view piece = relative.substr(start, end - start);
    if (piece == "..") return fail(R"(Path may not contain "..".)");
    if (!piece.empty() && piece != ".") names.push_back(piece);
    start = end + 1;
  }
  return names;
}

int open_beneath(int root_fd, const std::string& relative, int flags, std::uint64_t resolve = 0) {
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS | resolve;
  long fd;
  do {
    fd = ::syscall(SYS_openat2, root_fd, relative.c_str(), &how, sizeof how);
  } while (fd < 0 && errno == EINTR);
  return static_cast<int>(fd);
}

// Where an open descriptor really leads, links resolved.
Result<fs::path, sys::Errno> real_path(int fd) {
  std::string buffer(PATH_MAX, '\0');
  const std::string link = fmt::format("/proc/self/fd/{}", fd);
  ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size());
  if (length < 0) return tl::unexpected<sys::Errno>(errno);
  buffer.resize(static_cast<std::size_t>(length));
  return fs::path(std::move(buffer));
}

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
      bytes.append(more, static_cast<std::size_t>(n));
      filled = bytes.size();
    }
  }
  bytes.resize(filled);
  return bytes;
}

// The checks the single read makes once the note is open: Markdown name and no
// folder (of where it really leads), then the page's scope.
// `real` is where the note really lies when known (no link on the way), else asked of the descriptor.
NoteReadOutcome read_open_note(FileHandle file, const fs::path& given, const ScopeCheck& allowed,
                               std::optional<fs::path> real = std::nullopt) {
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) return fail(read_failure(given, errno));
  if (!real) {
    auto resolved = real_path(file.get());
    if (!resolved) return fail(read_failure(given, resolved.error()));
    real = std::move(*resolved);
  }
  if (!has_note_extension(*real)) return fail("Plumea only writes Markdown files.");
  if (S_ISDIR(st.st_mode)) return fail(fmt::format("{} is a folder.", display(*real)));
  if (!allowed(*real)) return fail(forbidden(given));
  auto bytes = read_all(file.get(), st);
  if (!bytes) return fail(read_failure(given, bytes.error()));
  NoteRead read;
  read.revision = revision_from_status(st);
  read.text = lossy_utf8(*bytes, read.lossy);
  return read;
}

// By the canonical path, for what the descriptor walk cannot resolve: a kernel without
// openat2, or an absolute link that still ends inside the root.
NoteReadOutcome read_by_path(const fs::path& canonical, std::string_view relative, const fs::path& given,
                             const ScopeCheck& allowed) {
  PLUMEA_TRY(path, resolve_within(canonical, relative));
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return fail(read_failure(given, errno));
  FileHandle file(fd);
  auto real = real_path(file.get());
  if (!real) return fail(read_failure(given, real.error()));
  if (!is_within(*real, canonical)) return fail(escapes_root_message);
  return read_open_note(std::move(file), given, allowed);
}

NoteReadOutcome read_note_at(int root_fd, const fs::path& canonical, std::string_view relative,
                             const ScopeCheck& allowed) {
  PLUMEA_TRY(names, label_names(relative));
  std::string inner;
  for (auto name : names) {
    if (!inner.empty()) inner += '/';
    inner += name;
  }
  const fs::path given = inner.empty() ? canonical : canonical / inner;
  // O_NONBLOCK: a FIFO named like a note must not hold the reader.
  const int flags = O_RDONLY | O_NOCTTY | O_NONBLOCK;
  const std::string beneath = inner.empty() ? "." : inner;
  // Most notes have no link on the way: then the canonical root and the names are where it lies.
  int fd = open_beneath(root_fd, beneath, flags, RESOLVE_NO_SYMLINKS);
  if (fd >= 0) return read_open_note(FileHandle(fd), given, allowed, given);
  if (errno == ELOOP) fd = open_beneath(root_fd, beneath, flags);
  if (fd < 0) {
    if (errno == EXDEV || errno == ENOSYS) return read_by_path(canonical, relative, given, allowed);
    return fail(read_failure(given, errno));
  }
  return read_open_note(FileHandle(fd), given, allowed);
}

Result<std::pair<fs::path, FileHandle>> open_root(const fs::path& root) {
  PLUMEA_TRY(canonical, canonical_root(root));
  int fd = ::open(canonical.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return fail(fmt::format("Unable to open {}: {}", display(canonical), sys::error_text(errno)));
  return std::pair{std::move(canonical), FileHandle(fd)};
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

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// Lists the folder `fd` (taken over) at `label`, then walks the folders in it.
Result<void> walk(int fd, const fs::path& path, const std::string& label, int depth, const ScopeCheck& allowed,
                  NoteScan& scan) {
  if (!allowed(path)) {
    ::close(fd);
    return fail(forbidden(path));
  }
  std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd));
  if (!dir) {
    sys::Errno err = errno;
    ::close(fd);
    return fail(read_failure(path, err));
  }
  struct Child {
    std::string name;
    std::string label;
  };
  std::vector<Child> folders;
  errno = 0;
  while (dirent* entry = ::readdir(dir.get())) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) {
      struct stat st {};
      if (::fstatat(::dirfd(dir.get()), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
      }
    }
    std::string text = lossy_utf8(name);
    std::string child = label.empty() ? text : label + "/" + text;
    if (type == DT_DIR) {
      if (is_skipped_folder(text, depth)) continue;
      if (depth + 1 > max_scan_depth) {
        scan.truncated = true;
        continue;
      }
      folders.push_back({std::string(name), std::move(child)});
    } else if (type == DT_REG && has_markdown_ending(name)) {
      scan.files.push_back(std::move(child));
    }
    errno = 0;
  }
  if (errno != 0) return fail(read_failure(path, errno));
  for (auto& folder : folders) {
    fs::path child_path = path / folder.name;
    scan.folders.push_back(folder.label);
    int child = ::openat(::dirfd(dir.get()), folder.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (child < 0) return fail(read_failure(child_path, errno));
    PLUMEA_TRY_VOID(walk(child, child_path, folder.label, depth + 1, allowed, scan));
  }
  return {};
}

}  // namespace

Result<NoteScan> scan_notes(const fs::path& root, const ScopeCheck& allowed) {
  PLUMEA_TRY(opened, open_root(root));
  NoteScan scan;
  PLUMEA_TRY_VOID(walk(opened.second.release(), opened.first, "", 0, allowed, scan));
  return scan;
}

NoteReadOutcome read_note(const fs::path& root, std::string_view relative, const ScopeCheck& allowed) {
  PLUMEA_TRY(opened, open_root(root));
  return read_note_at(opened.second.get(), opened.first, relative, allowed);
}

std::vector<NoteReadOutcome> read_notes(const fs::path& root, const std::vector<std::string>& relatives,
                                        const ScopeCheck& allowed) {
  std::vector<NoteReadOutcome> outcomes;
  outcomes.reserve(relatives.size());
  auto opened = open_root(root);
  for (const auto& relative : relatives) {
    if (!opened) {
      outcomes.emplace_back(fail(opened.error()));
    } else {
      outcomes.push_back(read_note_at(opened->second.get(), opened->first, relative, allowed));
    }
  }
  return outcomes;
}

Json to_json(const NoteScan& scan) {
  return Json{{"folders", scan.folders}, {"files", scan.files}, {"truncated", scan.truncated}};
}

Json to_json(const NoteReadOutcome& outcome) {
  if (!outcome) return Json{{"error", outcome.error()}};
  Json value{{"text", outcome->text}, {"revision", outcome->revision}};
  if (outcome->lossy) value["lossy"] = true;
  return value;
}

}  // namespace plumea_lib::workspace
