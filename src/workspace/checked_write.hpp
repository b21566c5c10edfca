#pragma once
// Replacing one file of a workspace against the revision its writer last saw. A sync
// engine may rename another device's version over the file at any moment, so the
// revision is checked on the open file, the new text goes to a synced temporary file
// beside it, and the two are swapped in one step: whatever the swap hands back that
// is not the file the check judged landed in between and is kept beside the file as
// "{stem} (conflict n){extension}", never lost. Notes and the page's data files are
// both written through here; every file is reached below a RootedDir, no link followed.

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "lib/result.hpp"
#include "rooted.hpp"
#include "sys.hpp"

namespace plumea_lib::workspace {

namespace fs = std::filesystem;

struct WrittenFile {
  std::string path;      // the file's workspace label
  std::string revision;  // the file's revision after the write
};

// The file a write replaces, as it stood when the write began: held open, so a backup
// copies exactly the file the revision check judged.
struct ExistingFile {
  sys::FileHandle file;
  struct stat status {};
};

// A file checked by the guard: where it lies below the opened root and how messages
// name it.
struct WriteTarget {
  const RootedDir& dir;
  fs::path below;     // below the root
  fs::path path;      // absolute, for messages about the disk
  std::string label;  // the workspace label, for messages to the page
};

// "{mtime ns}-{size}-{inode}" of a file's status, the time in nanoseconds since 1970
// and 0 before. The page reads the first part as the modification time.
std::string revision_from_status(const struct stat& st);

// "{label} changed outside Plumea since it was opened." and "{label} was removed
// outside Plumea since it was opened.": the page takes the first for a conflict.
std::string changed_outside(std::string_view label);
std::string removed_outside(std::string_view label);

// Whether `now` is still the file `before` described: the same file, not written
// since. The change time is left out, since a rename of the file sets it anew.
bool same_file(const struct stat& before, const struct stat& now);

// Moves a version that must not be lost (`kept`, below the root) to a free
// conflict-copy name beside the target: "(conflict n)" while one of the first thousand
// is free, then one named by the time. Yields the copy's label, or the error of the
// last rename tried.
sys::SysResult<std::string> keep_as_conflict_copy(const WriteTarget& target, const fs::path& kept);

// The file at the target now, judged against the revision the writer saw: none
// overrides whatever is there, "" requires that nothing is, anything else must match.
// A mismatch is "{label} changed outside Plumea since it was opened.", a file gone
// since a non-empty revision "{label} was removed outside Plumea since it was opened.".
// Nothing is written either way.
Result<std::optional<ExistingFile>> check_expected_revision(const WriteTarget& target,
                                                            const std::optional<std::string>& expected_revision);

// Makes the missing folders, writes `contents` to a synced temporary file beside the
// target and puts it in place of `existing` (what check_expected_revision found).
// With a `backup` path (below the root, its folder made), the replaced version is kept
// there. Whatever the swap caught in place of `existing` is kept as a conflict copy;
// with an expected revision the write then answers "… changed outside Plumea … The
// version from outside was kept as {copy}." (the new text is in place). When no such
// copy can be made, the outside version is put back and the write fails with nothing
// of it lost. A failure before the swap leaves the file as it was. Yields the revision
// of the written file.
Result<std::string> replace_checked(const WriteTarget& target, std::string_view contents,
                                    const std::optional<ExistingFile>& existing, bool expects_revision,
                                    const std::optional<fs::path>& backup = std::nullopt);

// A temporary file in `folder` (below the root) for the file `name`, created
// exclusively so nothing at its name is reused or followed. With `exact_mode` it gets
// exactly those bits; without, 0666 less the umask.
struct Temporary {
  sys::FileHandle file;
  fs::path below;  // its path below the root
  // The folder it was made in, held: it is removed from there whatever that folder's
  // path leads to by then, so no failed write leaves it behind.
  sys::FileHandle folder;
};
// Removes the temporary file from the folder it was made in (a failure is ignored).
void discard(const Temporary& temp);
sys::SysResult<Temporary> create_temporary(const RootedDir& dir, const fs::path& folder, std::string_view name,
                                           std::optional<mode_t> exact_mode);

inline constexpr mode_t permission_bits = 07777;

}  // namespace plumea_lib::workspace
