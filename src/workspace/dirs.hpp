#pragma once
// Operations on workspace entries: create a folder, rename, move, delete, and count
// what a deletion would remove. Every path goes through the guard; the root and the
// sidecar folder are never changed.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "guard.hpp"
#include "lib/result.hpp"

namespace plumea_lib::workspace {

namespace fs = std::filesystem;

struct DeletionPreview {
  bool is_directory = false;
  std::uint64_t file_count = 0;       // non-folder entries the deletion removes
  std::uint64_t directory_count = 0;  // folders below the target (the target not counted)
};

Result<std::string> create_directory(const WorkspaceRoot& root, std::string_view relative);
Result<std::string> rename_entry(const WorkspaceRoot& root, std::string_view relative, std::string_view new_name);
Result<std::string> move_entry(const WorkspaceRoot& root, std::string_view relative, std::string_view destination);
Result<void> delete_entry(const WorkspaceRoot& root, std::string_view relative);
Result<DeletionPreview> preview_deletion(const WorkspaceRoot& root, std::string_view relative);

// How many path components a new name forms: a leading "/" and a first piece that is
// exactly "." count as one each, then every other non-empty piece other than ".".
std::size_t name_component_count(std::string_view name);

}  // namespace plumea_lib::workspace
