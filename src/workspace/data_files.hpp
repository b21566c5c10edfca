#pragma once
// The page's own data files in a workspace (.plumea/todos.json, data/notes/tags.json
// and the like): read with the revision of the bytes read, and written against that
// revision through the same checked replacement as notes, so another device's
// version that a sync renamed over the file is refused or kept, never overwritten.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "checked_write.hpp"
#include "lib/app_handle.hpp"
#include "guard.hpp"
#include "lib/result.hpp"

namespace plumea_lib::workspace {

namespace fs = std::filesystem;

struct DataFileRead {
  std::string text;
  std::string revision;  // of the status the text was read under
};

// A name the page keeps its data in: ending in ".json" (lowercase), with more before it.
bool is_data_file_name(std::string_view name);

// Refuses the root, anything in .plumea's subfolders (backups, media), names that are
// not data-file names, then folders. The sidecar folder itself may hold data files.
Result<void> ensure_data_file_path(const WorkspaceRoot& root, const fs::path& path);

// The file's text and revision, or none when nothing is there. Text that is not UTF-8
// is refused, so the page never parses and writes back a damaged file.
Result<std::optional<DataFileRead>> read_data_file(const WorkspaceRoot& root, std::string_view relative,
                                                   const std::function<bool(const fs::path&)>& allowed);

// Writes the file against the revision the page read (see check_expected_revision):
// none replaces whatever is there, "" creates it only where nothing is. No backup is
// kept: the page merges with what it finds instead. Refused, as the read is, where the
// page's file scope does not reach ("forbidden path: {path}").
Result<WrittenFile> write_data_file(const WorkspaceRoot& root, std::string_view relative, std::string_view contents,
                                    const std::optional<std::string>& expected_revision,
                                    const std::function<bool(const fs::path&)>& allowed);

Json to_json(const std::optional<DataFileRead>& read);

}  // namespace plumea_lib::workspace
