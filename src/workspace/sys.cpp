/*
 * Wraps the system's file calls so that a failed call comes back as its errno value in the result.
 * Functions that take a path open or query it and leave the shared work to those that take a
 * descriptor, which code holding a descriptor can call directly. `FileHandle` owns a descriptor
 * and closes it once; directory streams take theirs over from it or from a raw open. Reading a
 * file checks its kind on the open descriptor, then collects its bytes up to a size limit.
 */
#include "sys.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include <fmt/format.h>

#include "text.hpp"

namespace plumea_lib::workspace::sys {

namespace {

// Call it right after the failing call, before anything else can change errno.
tl::unexpected<Errno> last_error() { return tl::unexpected<Errno>(errno); }

struct FreeDeleter {
  void operator()(char* p) const { std::free(p); }
};

struct DirCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};
using DirStream = std::unique_ptr<DIR, DirCloser>;

std::optional<EntryType> type_of(mode_t mode) {
  if (S_ISREG(mode)) return EntryType::file;
  if (S_ISDIR(mode)) return EntryType::directory;
  if (S_ISLNK(mode)) return EntryType::symlink;
  return EntryType::other;
}

std::optional<EntryType> type_from_dirent(unsigned char d_type) {
  switch (d_type) {
    case DT_REG: return EntryType::file;
    case DT_DIR: return EntryType::directory;
    case DT_LNK: return EntryType::symlink;
    // Some file systems do not fill in the kind. None tells `list_open_directory` to ask for the
    // status instead.
    case DT_UNKNOWN: return std::nullopt;
    default: return EntryType::other;
  }
}

}  // namespace

// Works depth first: a folder is emptied, then removed through its parent's descriptor. O_NOFOLLOW
// with O_DIRECTORY makes it fail when `name` is a link or a file. In the recursion `name` points
// into the parent's directory stream, which stays valid because that stream is not read further
// until this call returns. The first error ends the work, and what was removed by then stays
// removed.
SysResult<void> remove_tree_at(int parent_fd, const char* name) {
  int fd = ::openat(parent_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return last_error();
  DirStream dir(::fdopendir(fd));
  if (!dir) {
    // `fdopendir` takes the descriptor over only when it succeeds, so here it is still ours to
    // close; errno is saved because closing may change it.
    Errno err = errno;
    ::close(fd);
    return tl::unexpected<Errno>(err);
  }
  while (true) {
    // `readdir` returns null both at the end and on an error. Only an errno cleared beforehand
    // tells the two apart.
    errno = 0;
    dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) {
      if (errno != 0) return last_error();
      break;
    }
    std::string_view child = entry->d_name;
    if (child == "." || child == "..") continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir.get()), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      // Something else removed the entry since it was listed, which is the wanted outcome.
      if (errno == ENOENT) continue;
      return last_error();
    }
    if (S_ISDIR(st.st_mode)) {
      PLUMEA_TRY_VOID(remove_tree_at(::dirfd(dir.get()), entry->d_name));
    } else if (::unlinkat(::dirfd(dir.get()), entry->d_name, 0) != 0 && errno != ENOENT) {
      return last_error();
    }
  }
  dir.reset();
  // Fails with ENOTEMPTY if something put a new entry into the folder after the listing ended.
  if (::unlinkat(parent_fd, name, AT_REMOVEDIR) != 0) return last_error();
  return {};
}

std::string error_text(Errno err) {
  char buffer[256];
  // The GNU strerror_r returns the text, which may or may not be in `buffer`.
  const char* text = ::strerror_r(err, buffer, sizeof buffer);
  return fmt::format("{} (os error {})", text, err);
}

SysResult<fs::path> canonicalize(const fs::path& path) {
  // Given no buffer, `realpath` allocates the result with malloc, so it has to be released with
  // free. It fails when any component is missing.
  std::unique_ptr<char, FreeDeleter> resolved(::realpath(path.c_str(), nullptr));
  if (!resolved) return last_error();
  return fs::path(resolved.get());
}

SysResult<struct stat> status(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return last_error();
  return st;
}

SysResult<struct stat> link_status(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return last_error();
  return st;
}

// Follows links, so a link to a folder counts as one. Any failure, a missing path included, gives
// false.
bool is_directory(const fs::path& path) {
  auto st = sys::status(path);
  return st && S_ISDIR(st->st_mode);
}

SysResult<void> create_directory(const fs::path& dir, mode_t mode) {
  if (::mkdir(dir.c_str(), mode) != 0) return last_error();
  return {};
}

SysResult<void> create_directories(const fs::path& dir) {
  // Try the folder itself first, and climb only when its parent is missing, so the
  // error is the one for the deepest folder that could not be made.
  if (::mkdir(dir.c_str(), 0777) == 0) return {};
  Errno err = errno;
  if (err == ENOENT) {
    fs::path parent = dir.parent_path();
    // Ends the climb: a relative path of one name has an empty parent, and "/" is its own parent.
    if (parent.empty() || parent == dir) return tl::unexpected<Errno>(err);
    // With only "/a" there, "/a/b/c" first fails with ENOENT, this call makes "/a/b", and the
    // second `mkdir` makes "c".
    PLUMEA_TRY_VOID(sys::create_directories(parent));
    if (::mkdir(dir.c_str(), 0777) == 0) return {};
    err = errno;
  }
  // Something else made it meanwhile, or it is (a link to) a folder already.
  if (sys::is_directory(dir)) return {};
  return tl::unexpected<Errno>(err);
}

SysResult<void> rename(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return last_error();
  return {};
}

SysResult<void> remove_file(const fs::path& path) {
  if (::unlink(path.c_str()) != 0) return last_error();
  return {};
}

SysResult<void> remove_empty_directory(const fs::path& path) {
  if (::rmdir(path.c_str()) != 0) return last_error();
  return {};
}

// Links in the parent part are followed, but the last name is not, so a link there is an error and
// its target stays untouched.
SysResult<void> remove_tree(const fs::path& dir) {
  fs::path parent = dir.parent_path();
  fs::path name = dir.filename();
  // A path with a trailing slash, such as "a/b/", has an empty last name, and so does "/".
  if (name.empty()) return tl::unexpected<Errno>(EINVAL);
  int parent_fd = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent_fd < 0) return last_error();
  // Keeps the parent open for the whole removal and closes it on return.
  FileHandle guard(parent_fd);
  return remove_tree_at(parent_fd, name.c_str());
}

SysResult<std::vector<DirEntry>> list_directory(const fs::path& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return last_error();
  return list_open_directory(FileHandle(fd));
}

// Takes the handle by value: if no stream can be made, the parameter's destructor closes the
// descriptor. It is released only after success, since otherwise both owners would close it.
SysResult<std::vector<DirEntry>> list_open_directory(FileHandle dir) {
  DirStream stream(::fdopendir(dir.get()));
  if (!stream) return last_error();
  dir.release();  // the stream owns it now
  std::vector<DirEntry> entries;
  while (true) {
    errno = 0;
    dirent* entry = ::readdir(stream.get());
    if (entry == nullptr) {
      if (errno != 0) return last_error();
      break;
    }
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    auto type = type_from_dirent(entry->d_type);
    if (!type) {
      struct stat st {};
      // If this fails too, for instance because the entry has just gone, the entry is still
      // listed, with no type.
      if (::fstatat(::dirfd(stream.get()), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) type = type_of(st.st_mode);
    }
    entries.push_back(DirEntry{std::string(name), type});
  }
  return entries;
}

SysResult<struct stat> regular_file_status(int fd) {
  PLUMEA_TRY(st, file_status(fd));
  // A folder fails as read(2) of it would; any other kind has no contents to read.
  if (S_ISDIR(st.st_mode)) return tl::unexpected<Errno>(EISDIR);
  if (!S_ISREG(st.st_mode)) return tl::unexpected<Errno>(EINVAL);
  return st;
}

SysResult<std::string> read_file(const fs::path& path) {
  int fd = ::open(path.c_str(), read_open_flags | O_CLOEXEC);
  if (fd < 0) return last_error();
  FileHandle file(fd);
  PLUMEA_TRY_VOID(regular_file_status(fd));
  return read_all(fd);
}

// 1023 gives "1023 bytes", 1536 gives "1.5 KiB", and 5242880 is divided twice to give "5.0 MiB".
std::string too_large_message(const fs::path& path, std::uint64_t bytes) {
  static constexpr const char* units[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  std::string size;
  if (bytes < 1024) {
    size = fmt::format("{} bytes", bytes);
  } else {
    double value = static_cast<double>(bytes) / 1024;
    std::size_t unit = 0;
    // The second condition keeps `unit` within the table.
    while (value >= 1024 && unit + 1 < std::size(units)) {
      value /= 1024;
      ++unit;
    }
    size = fmt::format("{:.1f} {}", value, units[unit]);
  }
  return fmt::format("{} is too large to open in Plumea ({}).", display(path), size);
}

// Reads from the descriptor's current position to the end. The size is tested twice: up front, to
// refuse a large file without reading it, and on each piece, because a file can grow or report a
// size of 0 and still have contents. Exactly `max_file_bytes` is accepted.
SysResult<std::string> read_all(int fd) {
  std::string bytes;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_size > 0) {
    if (static_cast<std::uint64_t>(st.st_size) > max_file_bytes) return tl::unexpected<Errno>(EFBIG);
    // Only a hint: the file may hold less by the time it is read.
    bytes.reserve(static_cast<size_t>(st.st_size));
  }
  char buffer[64 * 1024];
  while (true) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      // A signal came before any byte was read, so nothing is lost by trying again.
      if (errno == EINTR) continue;
      return last_error();
    }
    if (n == 0) break;
    if (bytes.size() + static_cast<size_t>(n) > max_file_bytes) return tl::unexpected<Errno>(EFBIG);
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

// Syncing the folder makes its entries durable, such as a new or renamed file; syncing a file
// alone does not promise that.
SysResult<void> sync_directory(const fs::path& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return last_error();
  FileHandle handle(fd);
  PLUMEA_TRY_VOID(sync_file(fd));
  return handle.close();
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  // Without this test, a move onto itself would close the descriptor and then keep its number.
  if (this != &other) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = other.release();
  }
  return *this;
}

FileHandle::~FileHandle() {
  if (m_fd >= 0) ::close(m_fd);
}

// Hands the descriptor to the caller, who must close it; the handle then holds -1 and its
// destructor does nothing.
int FileHandle::release() {
  int fd = m_fd;
  m_fd = -1;
  return fd;
}

SysResult<void> FileHandle::close() {
  // Released before closing, so the destructor cannot close the number again after a failure, when
  // it may already belong to another file. On Linux the descriptor is gone even after EINTR, so
  // that counts as closed and is not retried. An empty handle succeeds.
  int fd = release();
  if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) return last_error();
  return {};
}

SysResult<FileHandle> create_exclusive(const fs::path& path, mode_t mode) {
  // O_EXCL makes this fail with EEXIST when anything is at the path, a dangling link included, so
  // an existing file is never opened or cut short.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return last_error();
  return FileHandle(fd);
}

// One `write` may take only part of the bytes: if it takes 4 of 10, the next round offers the
// remaining 6. Empty input succeeds without a call.
SysResult<void> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    if (n == 0) return tl::unexpected<Errno>(EIO);  // no progress
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

SysResult<void> sync_file(int fd) {
  if (::fsync(fd) != 0) return last_error();
  return {};
}

SysResult<struct stat> file_status(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return last_error();
  return st;
}

SysResult<void> change_mode(int fd, mode_t mode) {
  // Unlike the mode given when a file is created, this one is not reduced by the umask.
  if (::fchmod(fd, mode) != 0) return last_error();
  return {};
}

// Uses the wall clock, counted from 1970 like file times, so the two can be compared.
std::uint64_t now_nanoseconds() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  // A clock set before 1970 gives 0, as a negative number would wrap to a huge one in the unsigned
  // result.
  if (ts.tv_sec < 0) return 0;
  return static_cast<std::uint64_t>(ts.tv_sec) * 1'000'000'000ull + static_cast<std::uint64_t>(ts.tv_nsec);
}

namespace {
// Taken while the program loads, before any file of this run can be written.
const std::uint64_t process_started = now_nanoseconds();
}  // namespace

std::uint64_t process_started_nanoseconds() { return process_started; }

}  // namespace plumea_lib::workspace::sys
