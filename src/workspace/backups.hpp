#pragma once
// The one backup per note in .plumea/backups. A save keeps the version it replaces
// there: normally by renaming that version's own file into the folder once the new
// text is in place (the replaced file is never written again, so no copy is needed),
// and by copying from the descriptor the save holds where no such file is at hand.
// Either way the backup before it is replaced by one rename, never overwritten in place.

#include <filesystem>
#include <string_view>

#include "checked_write.hpp"
#include "lib/result.hpp"
#include "rooted.hpp"

namespace plumea_lib::workspace {

namespace fs = std::filesystem;

inline constexpr std::string_view backups_folder = ".plumea/backups";

// The backup's path below the root for the note with this label.
fs::path backup_path(std::string_view label);

// Makes .plumea/backups (and .plumea) where missing; a link or a file there fails.
Result<void> prepare_backups_folder(const RootedDir& dir);

// Copies the held file to the backup through a temporary file and a rename.
// Fails with "Unable to back up {label}: {error}".
Result<void> copy_to_backup(const RootedDir& dir, const ExistingFile& existing, const fs::path& backup,
                            std::string_view label);

}  // namespace plumea_lib::workspace
