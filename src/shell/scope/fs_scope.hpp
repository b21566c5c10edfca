#pragma once
// The page's file-system scope: the fixed global patterns of the per-user folders and
// the run-time grants that approval and the dialogs add. Grants only grow; they are
// saved to a dot-named file of the data folder and restored at the next start.
// Thread-safe: every method takes the scope's own lock.

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "lib/app_handle.hpp"
#include "lib/result.hpp"
#include "workspace/guard.hpp"

namespace plumea::shell {

namespace fs = std::filesystem;

// The global scope's patterns with their folder variables ($APPCONFIG, $APPDATA,
// $APPLOCALDATA, $APPCACHE, $APPLOG) replaced by the per-user folders, in the form the
// page's paths are judged in (links resolved). Fails when a folder cannot be determined.
plumea_lib::Result<std::vector<std::string>> resolve_scope_patterns(const std::vector<std::string>& patterns,
                                                                    const plumea_lib::AppHandle& app);

// The form in which grants and paths are compared: the deepest existing ancestor made
// canonical, with the missing names appended.
fs::path comparable_form(const fs::path& absolute);

// The key files of the AI key store: denied to the page whatever the grants say.
using plumea_lib::workspace::key_file_names;

// The record of grants in the data folder (a dot name keeps it out of the page's reach).
inline constexpr const char* scope_record_name = ".fs-scope.json";

class FsScope {
 public:
  // `record` is the file that keeps the run-time grants across runs (none: not kept).
  // Nothing is read from it until `restore`.
  FsScope(std::vector<std::string> global_patterns, std::optional<fs::path> record);

  // Adds the grants and chosen folders of earlier runs from the record. A missing or
  // unreadable record counts as empty. The record is written only after this ran, so
  // a grant made before cannot overwrite what earlier runs saved.
  void restore();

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

  // The reason the last save failed, if it did (the grant itself still holds). Granting
  // again what is held already retries a failed save.
  std::optional<std::string> last_save_error() const;

 private:
  // A folder with its direct entries, a folder with its subtree, or one file.
  enum class GrantKind { directory, tree, file };
  struct Grant {
    fs::path path;
    GrantKind kind;
    bool operator<(const Grant& other) const;
  };

  // What a grant or a choice was made on: the device and inode of the path itself (or,
  // while it does not exist, of its folder), taken when it was made and kept with it, so
  // a folder replaced or swapped for a link while Plumea was closed is not taken for it.
  struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    bool of_folder = false;
    bool operator==(const Identity&) const = default;
  };
  static std::optional<Identity> identity_now(const fs::path& path, bool of_folder);
  static std::optional<Identity> identity_now(const fs::path& path);
  // Whether a path from the record still is what it was: its own comparable form (no
  // link on the way) and, where the record has one, the same identity.
  static bool still_the_same(const fs::path& path, const std::optional<Identity>& recorded);

  void add_grant_locked(const fs::path& path, GrantKind kind);
  // Takes the path's identity as it is now; true when that changed what the record holds.
  bool note_identity_locked(const fs::path& form);
  void save_locked();
  bool matches_locked(const std::string& path) const;

  mutable std::mutex m_mutex;
  std::vector<std::string> m_global_patterns;
  std::optional<fs::path> m_record;
  bool m_restored = false;
  std::set<Grant> m_grants;
  std::vector<std::string> m_grant_patterns;
  std::set<fs::path> m_chosen;
  std::map<fs::path, Identity> m_identities;
  std::optional<std::string> m_save_error;
};

}  // namespace plumea::shell
