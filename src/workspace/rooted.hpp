#pragma once
// File operations relative to an open descriptor of a checked folder, so that nothing
// on disk can lead them elsewhere between the check and the use.
//
// How to use it: check a path first (the workspace guard or the page's path judge),
// which resolves every link on the way and yields a path without links in its
// existing part. Open the checked root once, then hand its operations the checked
// path relative to that root. Every name on the way is then opened without following
// links (`openat2` with RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS, or, where the kernel
// lacks it, a walk that opens one component at a time with O_NOFOLLOW). A folder
// swapped for a link after the check fails with ELOOP instead of being followed, and
// nothing ever resolves above the root. Links that stay inside keep working because
// the check resolved them to their target already.
//
// Relative paths are byte paths of plain names: "" or "." is the root itself; ".."
// and absolute paths are refused with EXDEV. Errors are errno values, as in sys.hpp.
// An object is cheap (one O_PATH descriptor), thread-safe for concurrent calls, and
// never changes what it refers to.

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sys.hpp"

namespace plumea_lib::workspace {

namespace fs = std::filesystem;

class RootedDir {
 public:
  // Opens the folder at an absolute path (links in it followed: pass the canonical,
  // checked form).
  static sys::SysResult<RootedDir> open(const fs::path& root);

  const fs::path& path() const { return m_path; }
  int fd() const { return m_fd.get(); }

  // The path of `absolute` below this root, or none when it is not inside (compared
  // component by component, without touching the disk).
  std::optional<fs::path> relative_of(const fs::path& absolute) const;

  // open(2) of the entry, never through a link. `flags` are the usual O_* flags
  // (O_CLOEXEC is added); with O_CREAT, `mode` applies.
  sys::SysResult<sys::FileHandle> open_file(const fs::path& relative, int flags, mode_t mode = 0) const;

  // An O_PATH descriptor of the folder that holds the entry, and the entry's last name:
  // what the *at calls need to act on the entry itself. The root has no parent (EINVAL).
  struct Parent {
    sys::FileHandle folder;
    std::string name;
  };
  sys::SysResult<Parent> open_parent(const fs::path& relative) const;

  // The entry's own status (a link is reported as a link).
  sys::SysResult<struct stat> status(const fs::path& relative) const;

  // The whole file, opened without blocking; anything but a regular file is EINVAL.
  sys::SysResult<std::string> read_file(const fs::path& relative) const;
  sys::SysResult<std::vector<sys::DirEntry>> list_directory(const fs::path& relative) const;

  // mkdir(2) of one folder, and of every missing folder on the way (existing folders
  // are fine; a link where a folder should be is not).
  sys::SysResult<void> create_directory(const fs::path& relative, mode_t mode = 0777) const;
  sys::SysResult<void> create_directories(const fs::path& relative) const;

  // rename(2) within the root. `no_replace` fails with EEXIST when anything, a dangling
  // link included, is at the target; `exchange` swaps the two entries atomically.
  enum class RenameMode { replace, no_replace, exchange };
  sys::SysResult<void> rename(const fs::path& from, const fs::path& to, RenameMode mode = RenameMode::replace) const;

  // unlink(2) of a file or a link, rmdir(2) of an empty folder, and a whole tree
  // (links inside removed as entries, never entered).
  sys::SysResult<void> remove_file(const fs::path& relative) const;
  sys::SysResult<void> remove_empty_directory(const fs::path& relative) const;
  sys::SysResult<void> remove_tree(const fs::path& relative) const;

  // fsync(2) of a folder inside the root.
  sys::SysResult<void> sync_directory(const fs::path& relative) const;

 private:
  RootedDir(sys::FileHandle fd, fs::path path) : m_fd(std::move(fd)), m_path(std::move(path)) {}

  sys::FileHandle m_fd;
  fs::path m_path;
};

namespace rooted_testing {
// Makes every RootedDir use the component walk instead of openat2, as on kernels
// without it. For tests only.
void force_component_walk(bool on);
}  // namespace rooted_testing

}  // namespace plumea_lib::workspace
