#pragma once
// Note files: atomic writes with a backup of the previous content, revisions, and
// conflict detection against the revision the page last saw.

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "checked_write.hpp"
#include "guard.hpp"
#include "lib/result.hpp"

namespace plumea_lib::workspace {

namespace fs = std::filesystem;

// The note's label and its revision after the write.
using NoteWriteResult = WrittenFile;

// Writes a note: guard, conflict check, backup, then the checked replacement of
// checked_write.hpp (parent folders, a synced temporary file swapped with the note). A failure before
// the swap leaves the note as it was. With an expected revision, a note that changed
// is a conflict ("… changed outside Plumea …"), and a non-empty revision for a note
// that no longer exists is refused ("… was removed outside Plumea …") with nothing
// written. Whatever replaced the note between the check and the swap is kept beside
// it as "{name} (conflict n).md", and the save reports the conflict.
//
// Every file is reached through a descriptor of the root without following links
// (see rooted.hpp), and the backup in .plumea/backups is replaced by a rename, so it
// never holds half of two versions.
Result<NoteWriteResult> write_note(const WorkspaceRoot& root, std::string_view relative, std::string_view contents,
                                   const std::optional<std::string>& expected_revision);

// The note's revision, or none when nothing is at the path.
Result<std::optional<std::string>> note_revision(const WorkspaceRoot& root, std::string_view relative);

// The revision of the file the path leads to (links followed).
Result<std::string> revision_of(const fs::path& path);

// Refuses names without a Markdown extension, then folders.
Result<void> ensure_note_path(const fs::path& path);

// Refuses a note label with a name that begins with a dot, the note's own or a
// folder's on the way: the notes list passes over such names (as the page's file
// scope does), so a note written there would exist without ever being shown.
Result<void> ensure_listed_name(std::string_view label);

// Whether a name is one the notes list passes over: it begins with a dot.
inline bool is_hidden_name(std::string_view name) { return name.starts_with('.'); }

// Whether the name's extension (after its last ".", not a leading one) is md or
// markdown in any letter case.
bool has_note_extension(const fs::path& path);

}  // namespace plumea_lib::workspace
