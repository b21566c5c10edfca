#pragma once
// The reminder store of one workspace: `reminders.json` in its sidecar folder `.plumea`,
// replaced as a whole through `reminders.tmp` and a rename. Nothing here locks: the
// engine makes every save under its lock, so two saves of one workspace never overlap.
// A root held by identity (the approved one) is read and written only while its path
// still leads to that folder: a root moved or replaced by a link is refused.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "lib/result.hpp"
#include "types.hpp"
#include "workspace/guard.hpp"

namespace plumea_lib::reminders {

inline constexpr std::string_view store_log_target = "plumea_lib::reminders::store";

std::filesystem::path store_path(const std::filesystem::path& root);
// Where an unreadable store is kept before it is written over: `reminders.json.bad`.
std::filesystem::path kept_store_path(const std::filesystem::path& root);

struct LoadedStore {
  ReminderStoreData data;
  // The file exists but could not be read or parsed; `data` is then the empty store.
  bool unusable = false;
};

// Never fails: a missing file gives the empty store (version 1, no records) silently; an
// unreadable or unparsable one gives the empty store and logs a warning.
LoadedStore load_store_checked(const workspace::WorkspaceRoot& root);
inline ReminderStoreData load_store(const workspace::WorkspaceRoot& root) { return load_store_checked(root).data; }

// Replaces the store file with `store`, creating the sidecar folder when it is missing.
Result<void> save_store(const workspace::WorkspaceRoot& root, const ReminderStoreData& store);

// Moves an unreadable store file aside to `reminders.json.bad` (replacing an older one),
// so that the next save does not destroy it. Answers the new path, or nothing when there
// is no regular file to keep (a missing file, or a folder, which a save cannot replace).
Result<std::optional<std::filesystem::path>> keep_unusable_store(const workspace::WorkspaceRoot& root);

// The file's text: pretty at two spaces, no line break after the final brace.
std::string store_text(const ReminderStoreData& store);
// The whole file's text as a store; errors carry line and column.
Result<ReminderStoreData> parse_store_text(std::string_view text);

}  // namespace plumea_lib::reminders
