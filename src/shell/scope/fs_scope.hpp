#pragma once
// The page's file-system scope: the fixed global patterns of the per-user folders and
// the run-time grants that approval and the dialogs add. Grants only grow; they are
// saved to a dot-named file of the data folder and restored at the next start.
// Thread-safe: every method takes the scope's own lock.

#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "lib/app_handle.hpp"
#include "lib/result.hpp"

namespace plumea::shell {

namespace fs = std::filesystem;

// The key files of the AI key store: denied to the page whatever the grants say.
inline constexpr const char* key_file_names[] = {"openai-key.data", "openai-key.enc"};

// The record of grants in the data folder (a dot name keeps it out of the page's reach).
inline constexpr const char* scope_record_name = ".fs-scope.json";

class FsScope {
 public:
  // `record` is the file that keeps the run-time grants across runs (none: not kept).
  FsScope(std::vector<std::string> global_patterns, std::optional<fs::path> record);

  // Adds a folder (with its subtree when `recursive`, else its direct entries) or a
  // single file to the run-time scope and saves the record.
  void allow_directory(const fs::path& dir, bool recursive);
  void allow_file(const fs::path& file);

  // Records a folder the user picked in the folder dialog (saved with the grants).
  void remember_chosen(const fs::path& dir);
  bool was_chosen_by_user(const fs::path& dir) const;

  // Whether the scope admits a path already judged (absolute, canonical where it
  // exists). Key files are never admitted.
  bool allows(const fs::path& judged) const;

  // The reason the last save failed, if it did (the grant itself still holds).
  std::optional<std::string> last_save_error() const;

 private:
  struct Grant {
    fs::path path;
    enum class Kind { directory, tree, file } kind;
    bool operator<(const Grant& other) const;
  };

  void load();
  void save_locked();
  bool matches_locked(const std::string& path) const;

  mutable std::mutex m_mutex;
  std::vector<std::string> m_global_patterns;
  std::optional<fs::path> m_record;
  std::set<Grant> m_grants;
  std::vector<std::string> m_grant_patterns;
  std::set<fs::path> m_chosen;
  std::optional<std::string> m_save_error;
};

}  // namespace plumea::shell
