/*
 * Opens, reads and changes entries below one held root descriptor without following links. A
 * relative path is first split into plain names; these are then opened by a single `openat2` call
 * or, where that is not to be had, by a walk that opens one folder after another. Operations on an
 * entry itself open the folder that holds it and pass the last name to an *at call, so a swapped
 * path cannot redirect them. Two process-wide atomics decide which way of opening is used.
 */
#include "rooted.hpp"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <optional>

namespace plumea_lib::workspace {

namespace {

using sys::Errno;
using sys::FileHandle;
using sys::SysResult;

std::atomic<bool> forced_walk{false};
// Whether the kernel has openat2: unknown until the first call tells.
enum class Openat2 { unknown, present, missing };
// Relaxed order is enough: the value guards no other data, and a thread that still reads `unknown`
// just tries the call itself.
std::atomic<Openat2> openat2_support{Openat2::unknown};

tl::unexpected<Errno> failure(Errno err) { return tl::unexpected<Errno>(err); }
tl::unexpected<Errno> last_error() { return failure(errno); }

// The plain names of a relative path; "" and "." pieces skipped.
SysResult<std::vector<std::string>> names_of(const fs::path& relative) {
  // EXDEV is also what `openat2` reports for a path that leaves the root, so callers see one error
  // for both.
  if (relative.is_absolute()) return failure(EXDEV);
  std::vector<std::string> names;
  // "a//./b/" gives {"a", "b"}: the "." piece and the empty piece after the trailing slash are
  // dropped.
  for (const auto& part : relative) {
    const std::string& name = part.native();
    if (name.empty() || name == ".") continue;
    // Refused even where it would stay inside: "a/../b" fails, since the walk has no way to step
    // back up.
    if (name == "..") return failure(EXDEV);
    names.push_back(name);
  }
  return names;
}

// With {"a", "b", "c"} and a count of 2 this gives "a/b"; a count of 0 gives "", which
// `open_by_kernel` turns into ".".
std::string joined(const std::vector<std::string>& names, std::size_t count) {
  std::string path;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) path += '/';
    path += names[i];
  }
  return path;
}

// The entry `name` of the folder `dir` as an O_PATH descriptor of a folder; a link is
// ELOOP, anything else that is not a folder ENOTDIR.
SysResult<FileHandle> step_into(int dir, const std::string& name) {
  // With O_PATH, O_NOFOLLOW opens a link itself instead of failing, so the kind has to be checked
  // on the descriptor afterwards. O_PATH also needs no read permission on the folder.
  int fd = ::openat(dir, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return last_error();
  FileHandle handle(fd);
  PLUMEA_TRY(st, sys::file_status(fd));
  if (S_ISLNK(st.st_mode)) return failure(ELOOP);
  if (!S_ISDIR(st.st_mode)) return failure(ENOTDIR);
  return handle;
}

// Steps through all names but the last as folders, then opens the last with the caller's flags. A
// count of 0 means the root itself, opened anew as "." so that the caller owns a descriptor of its
// own.
SysResult<FileHandle> open_by_walk(int root, const std::vector<std::string>& names, std::size_t count, int flags,
                                   mode_t mode) {
  if (count == 0) {
    int fd = ::openat(root, ".", flags | O_CLOEXEC, mode);
    if (fd < 0) return last_error();
    return FileHandle(fd);
  }
  FileHandle folder;
  int at = root;
  // `at` only borrows the descriptor that `folder` owns. The next folder is opened before the move
  // into `folder` closes the previous one, so `at` is open whenever it is used.
  for (std::size_t i = 0; i + 1 < count; ++i) {
    PLUMEA_TRY(next, step_into(at, names[i]));
    folder = std::move(next);
    at = folder.get();
  }
  const char* last = names[count - 1].c_str();
  int fd = ::openat(at, last, flags | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) {
    // Saved first, because the `fstatat` below may overwrite errno.
    Errno err = errno;
    // With O_DIRECTORY a link is reported as "not a folder"; report it as the link it is.
    struct stat st {};
    if (err == ENOTDIR && ::fstatat(at, last, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) err = ELOOP;
    return failure(err);
  }
  FileHandle handle(fd);
  // O_PATH with O_NOFOLLOW opens a link itself instead of failing.
  if (flags & O_PATH) {
    PLUMEA_TRY(st, sys::file_status(fd));
    if (S_ISLNK(st.st_mode)) return failure(ELOOP);
  }
  return handle;
}

// openat2 beneath `root` with no link anywhere on the way; none when the kernel lacks it.
std::optional<SysResult<FileHandle>> open_by_kernel(int root, const std::string& path, int flags, mode_t mode) {
  if (forced_walk.load(std::memory_order_relaxed)) return std::nullopt;
  if (openat2_support.load(std::memory_order_relaxed) == Openat2::missing) return std::nullopt;
  open_how how{};
  how.flags = static_cast<unsigned long long>(flags | O_CLOEXEC);
  how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  while (true) {
    // An empty path would fail with ENOENT, so the root itself is asked for as ".".
    long fd = ::syscall(SYS_openat2, root, path.empty() ? "." : path.c_str(), &how, sizeof how);
    if (fd >= 0) {
      openat2_support.store(Openat2::present, std::memory_order_relaxed);
      return SysResult<FileHandle>(FileHandle(static_cast<int>(fd)));
    }
    // EAGAIN: a rename elsewhere raced the lookup; the kernel asks for a retry.
    if (errno == EAGAIN || errno == EINTR) continue;
    // ENOSYS: an older kernel; EPERM: a sandbox that filters the call.
    if ((errno == ENOSYS || errno == EPERM) && openat2_support.load() != Openat2::present) {
      // Remembered for the process, so later opens go straight to the walk. Once `openat2` has
      // worked, an EPERM is taken as the answer for that entry and returned as an error.
      openat2_support.store(Openat2::missing, std::memory_order_relaxed);
      return std::nullopt;
    }
    return SysResult<FileHandle>(last_error());
  }
}

SysResult<FileHandle> open_beneath(int root, const std::vector<std::string>& names, std::size_t count, int flags,
                                   mode_t mode) {
  // None means that the kernel way is not available, and only then does the walk run. An error
  // held in the optional is final and is returned as it is.
  if (auto opened = open_by_kernel(root, joined(names, count), flags, mode)) return std::move(*opened);
  return open_by_walk(root, names, count, flags, mode);
}

}  // namespace

namespace rooted_testing {
void force_component_walk(bool on) { forced_walk.store(on); }
}  // namespace rooted_testing

// The descriptor fixes which folder is meant, even if that folder is renamed later; the path is
// kept as text for `path` and `relative_of`.
SysResult<RootedDir> RootedDir::open(const fs::path& root) {
  if (!root.is_absolute()) return failure(EINVAL);
  int fd = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return last_error();
  return RootedDir(FileHandle(fd), root);
}

// With the root "/w/notes", "/w/notes/a/b" gives "a/b", the root itself gives an empty path, and
// "/w/notes2" gives none because whole components are compared. A ".." is not resolved:
// "/w/notes/../x" gives "../x", which `names_of` then refuses.
std::optional<fs::path> RootedDir::relative_of(const fs::path& absolute) const {
  auto inner = absolute.begin();
  for (const auto& part : m_path) {
    if (part.empty() || part == ".") continue;
    while (inner != absolute.end() && (inner->empty() || *inner == ".")) ++inner;
    if (inner == absolute.end() || *inner != part) return std::nullopt;
    ++inner;
  }
  fs::path relative;
  for (; inner != absolute.end(); ++inner) {
    if (inner->empty() || *inner == "." || *inner == "/") continue;
    relative /= *inner;
  }
  return relative;
}

SysResult<FileHandle> RootedDir::open_file(const fs::path& relative, int flags, mode_t mode) const {
  PLUMEA_TRY(names, names_of(relative));
  return open_beneath(fd(), names, names.size(), flags, mode);
}

// For "a/b/c" this opens "a/b" and yields the name "c"; for "c" alone it opens the root anew. The
// last name is not looked up, so it need not exist.
SysResult<RootedDir::Parent> RootedDir::open_parent(const fs::path& relative) const {
  PLUMEA_TRY(names, names_of(relative));
  if (names.empty()) return failure(EINVAL);
  PLUMEA_TRY(folder, open_beneath(fd(), names, names.size() - 1, O_PATH | O_DIRECTORY, 0));
  return Parent{std::move(folder), names.back()};
}

SysResult<struct stat> RootedDir::status(const fs::path& relative) const {
  PLUMEA_TRY(names, names_of(relative));
  // The root has no parent to ask through, so its own descriptor is queried.
  if (names.empty()) return sys::file_status(fd());
  PLUMEA_TRY(parent, open_parent(relative));
  struct stat st {};
  if (::fstatat(parent.folder.get(), parent.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return last_error();
  return st;
}

SysResult<std::string> RootedDir::read_file(const fs::path& relative) const {
  // The kind is checked on the same descriptor that is read afterwards, so replacing the entry in
  // between changes nothing.
  PLUMEA_TRY(file, open_file(relative, sys::read_open_flags));
  PLUMEA_TRY_VOID(sys::regular_file_status(file.get()));
  return sys::read_all(file.get());
}

SysResult<std::vector<sys::DirEntry>> RootedDir::list_directory(const fs::path& relative) const {
  // Reading entries needs a real open for reading; an O_PATH descriptor would not do.
  PLUMEA_TRY(dir, open_file(relative, O_RDONLY | O_DIRECTORY));
  return sys::list_open_directory(std::move(dir));
}

SysResult<void> RootedDir::create_directory(const fs::path& relative, mode_t mode) const {
  PLUMEA_TRY(parent, open_parent(relative));
  if (::mkdirat(parent.folder.get(), parent.name.c_str(), mode) != 0) return last_error();
  return {};
}

// Each folder is made below the descriptor of the one before it. For "a/b" where "a" exists, the
// first `mkdirat` gives EEXIST, "a" is entered, and "b" is made inside it. An empty path succeeds
// without doing anything, and folders made before a failure stay.
SysResult<void> RootedDir::create_directories(const fs::path& relative) const {
  PLUMEA_TRY(names, names_of(relative));
  FileHandle folder;
  int at = fd();
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    bool existed = false;
    if (::mkdirat(at, name.c_str(), 0777) != 0) {
      if (errno != EEXIST) return last_error();
      existed = true;
    }
    // Entered whether it was just made or was there before: EEXIST alone does not tell a folder
    // from a file or a link.
    auto next = step_into(at, name);
    // A file where a folder should be: EEXIST for the folder asked for, ENOTDIR on the
    // way to it, as mkdir(2) of the whole path reports them.
    bool last = i + 1 == names.size();
    if (!next) return failure(existed && last && next.error() == ENOTDIR ? EEXIST : next.error());
    folder = std::move(*next);
    at = folder.get();
  }
  return {};
}

// Both parent folders stay open until the call is done, so the two names are looked up in exactly
// those folders. A link as the last name is itself renamed, not its target.
SysResult<void> RootedDir::rename(const fs::path& from, const fs::path& to, RenameMode mode) const {
  PLUMEA_TRY(source, open_parent(from));
  PLUMEA_TRY(target, open_parent(to));
  unsigned flags = mode == RenameMode::no_replace ? RENAME_NOREPLACE : mode == RenameMode::exchange ? RENAME_EXCHANGE : 0;
  if (::renameat2(source.folder.get(), source.name.c_str(), target.folder.get(), target.name.c_str(), flags) != 0) {
    return last_error();
  }
  return {};
}

// Without AT_REMOVEDIR the call refuses a folder, so this cannot take away an empty one by
// mistake.
SysResult<void> RootedDir::remove_file(const fs::path& relative) const {
  PLUMEA_TRY(parent, open_parent(relative));
  if (::unlinkat(parent.folder.get(), parent.name.c_str(), 0) != 0) return last_error();
  return {};
}

SysResult<void> RootedDir::remove_empty_directory(const fs::path& relative) const {
  PLUMEA_TRY(parent, open_parent(relative));
  if (::unlinkat(parent.folder.get(), parent.name.c_str(), AT_REMOVEDIR) != 0) return last_error();
  return {};
}

SysResult<void> RootedDir::remove_tree(const fs::path& relative) const {
  PLUMEA_TRY(parent, open_parent(relative));
  return sys::remove_tree_at(parent.folder.get(), parent.name.c_str());
}

SysResult<void> RootedDir::sync_directory(const fs::path& relative) const {
  // `fsync` fails with EBADF on an O_PATH descriptor, hence the open for reading.
  PLUMEA_TRY(dir, open_file(relative, O_RDONLY | O_DIRECTORY));
  PLUMEA_TRY_VOID(sys::sync_file(dir.get()));
  return dir.close();
}

}  // namespace plumea_lib::workspace
