#pragma once
// The one place where the workspace (and the shell's file operations) call the
// operating system. Every wrapper returns the value or the errno of the failed call;
// `error_text` turns that number into the text our messages end with.
//
// Paths are byte strings (std::filesystem::path on Linux), so names that are not
// valid UTF-8 keep working; only messages convert them to text.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.hpp"

namespace plumea_lib::workspace::sys {

namespace fs = std::filesystem;

// The errno of a failed call.
using Errno = int;
template <class T>
using SysResult = Result<T, Errno>;

// "{strerror} (os error {n})"
std::string error_text(Errno err);

// realpath(3): absolute, every link and "."/".." resolved, every component existing.
SysResult<fs::path> canonicalize(const fs::path& path);

// stat(2) (follows links) and lstat(2) (does not).
SysResult<struct stat> status(const fs::path& path);
SysResult<struct stat> link_status(const fs::path& path);

// Whether the path leads to a folder, following links; false when it cannot be read.
bool is_directory(const fs::path& path);

// Creates the folder and every missing folder above it with 0777 less the umask.
// Existing folders (also through links) are fine.
SysResult<void> create_directories(const fs::path& dir);

// mkdir(2) of one folder with the given mode (less the umask).
SysResult<void> create_directory(const fs::path& dir, mode_t mode = 0777);

SysResult<void> rename(const fs::path& from, const fs::path& to);

// unlink(2) of a file or a link (never what it points to).
SysResult<void> remove_file(const fs::path& path);

// rmdir(2) of an empty folder.
SysResult<void> remove_empty_directory(const fs::path& path);

// Removes a folder with everything inside it. Links inside are removed as entries;
// their targets are never touched, and nothing is entered through a link.
SysResult<void> remove_tree(const fs::path& dir);
// The same for the entry `name` of an open folder, on descriptors throughout.
SysResult<void> remove_tree_at(int parent_fd, const char* name);

// One entry of a folder listing. `type` is the entry's own kind (links not followed);
// nullopt when it cannot be determined.
enum class EntryType { file, directory, symlink, other };
struct DirEntry {
  std::string name;
  std::optional<EntryType> type;
};

// Lists a folder (without "." and ".."). Entries whose kind cannot be read keep an
// empty `type`.
SysResult<std::vector<DirEntry>> list_directory(const fs::path& dir);

class FileHandle;
// The same for a folder opened for reading (O_RDONLY | O_DIRECTORY); takes it over.
SysResult<std::vector<DirEntry>> list_open_directory(FileHandle dir);

// How every read opens a file: O_NONBLOCK, so a FIFO or a device planted at the name
// never holds the reader in open(2), and no terminal becomes the controlling one.
inline constexpr int read_open_flags = O_RDONLY | O_NOCTTY | O_NONBLOCK;

// Refuses an open file that is not a regular file: a folder with EISDIR, a FIFO, a
// device or a socket with EINVAL, so none is ever read as a file's contents.
SysResult<struct stat> regular_file_status(int fd);

// The largest file Plumea reads whole. A larger one (a note of a gigabyte, a sparse file
// of a terabyte) could take all memory, or more than there is, so it is refused before
// anything is allocated.
inline constexpr std::uint64_t max_file_bytes = 64ull * 1024 * 1024;

// "{path} is too large to open in Plumea ({size})." with the size in binary units.
std::string too_large_message(const fs::path& path, std::uint64_t bytes);

// Reads a whole regular file (links followed; anything else is EINVAL), or what is left
// of an open one. A file larger than max_file_bytes, by its status or by what the reads
// return, is EFBIG; nothing larger than what the file really holds is allocated.
SysResult<std::string> read_file(const fs::path& path);
SysResult<std::string> read_all(int fd);

// fsync(2) of a folder, so a rename inside it reaches the disk.
SysResult<void> sync_directory(const fs::path& dir);

// An open file descriptor that closes itself.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(int fd) : m_fd(fd) {}
  FileHandle(FileHandle&& other) noexcept : m_fd(other.release()) {}
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();

  int get() const { return m_fd; }
  int release();
  // close(2), reporting its failure (a failed close can mean lost data).
  SysResult<void> close();

 private:
  int m_fd = -1;
};

// Opens a new file for writing: O_CREAT|O_EXCL|O_NOFOLLOW, so it never reuses or
// follows anything already at the path.
SysResult<FileHandle> create_exclusive(const fs::path& path, mode_t mode);

// Every write opens a file it creates exclusively, or one it holds already: nothing
// here opens an existing path for writing, which could block on a FIFO or follow a link.

// Writes every byte, retrying interrupted writes; a write that makes no progress fails.
SysResult<void> write_all(int fd, std::string_view bytes);

SysResult<void> sync_file(int fd);
SysResult<struct stat> file_status(int fd);
SysResult<void> change_mode(int fd, mode_t mode);

// Nanoseconds since 1970 of the wall clock, 0 before 1970.
std::uint64_t now_nanoseconds();

// now_nanoseconds() as the program started.
std::uint64_t process_started_nanoseconds();

}  // namespace plumea_lib::workspace::sys
