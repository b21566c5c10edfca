#pragma once
// The workspace commands, as typed functions. src/main reads the page's
// arguments, calls these and turns the results into replies with the `to_json`
// helpers. All run on the main thread.

#include <optional>
#include <string>
#include <string_view>

#include "data_files.hpp"
#include "dirs.hpp"
#include "files.hpp"
#include "lib/app_handle.hpp"
#include "lib/result.hpp"
#include "note_moves.hpp"
#include "state.hpp"

namespace plumea_lib::workspace {

struct WorkspaceApprovalResult {
  std::string path;          // the canonical root
  std::string name;          // its last component, or the whole root when it has none
  std::string sidecar_path;  // the root joined with .plumea
};

// Makes a folder the user chose the approved workspace: grants it and its sidecar to
// the page, creates .plumea/backups and .plumea/media, stores the root and hands it
// to the reminder engine. Only folders the user picked in the folder dialog (or
// approved before) and Plumea's own app-storage folder (`workspace` in the data
// folder, created when missing) are accepted; anything else is refused before any grant.
Result<WorkspaceApprovalResult> approve_workspace(AppHandle& app, ApprovedWorkspace& workspace,
                                                  std::string_view path);

// Drops the approved root and tells the reminder engine. Never fails; grants stay.
void forget_workspace(ApprovedWorkspace& workspace);

Result<NoteWriteResult> write_workspace_note(const ApprovedWorkspace& workspace, std::string_view relative,
                                             std::string_view contents,
                                             const std::optional<std::string>& expected_revision);
// A note moved or deleted against the revision the page saw (see note_moves.hpp).
Result<NoteWriteResult> move_workspace_note(const ApprovedWorkspace& workspace, std::string_view from,
                                            std::string_view to, const std::optional<std::string>& expected_revision);
Result<void> delete_workspace_note(const ApprovedWorkspace& workspace, std::string_view relative,
                                   const std::optional<std::string>& expected_revision);
Result<std::optional<std::string>> workspace_note_revision(const ApprovedWorkspace& workspace,
                                                           std::string_view relative);
// The page's data files of the folder it means (`meant`). Reads reach the open
// workspace or a folder approval would take (one the user picked, or app storage); any
// other folder: "{meant} was not chosen as a workspace folder in Plumea." Writes reach
// only the open workspace and the roots approved before it in this run (each held as it
// was approved), so a write still queued for a folder the page has left lands there and
// never in the one it opened since; anything else: "{meant} was not opened as the
// workspace folder in this run of Plumea." Both stay within the page's file scope
// (`allowed`).
Result<std::optional<DataFileRead>> read_workspace_file(const AppHandle& app, const ApprovedWorkspace& workspace,
                                                        const fs::path& meant, std::string_view relative,
                                                        const std::function<bool(const fs::path&)>& allowed);
Result<WrittenFile> write_workspace_file(const ApprovedWorkspace& workspace, const fs::path& meant,
                                         std::string_view relative, std::string_view contents,
                                         const std::optional<std::string>& expected_revision,
                                         const std::function<bool(const fs::path&)>& allowed);
Result<std::string> create_workspace_directory(const ApprovedWorkspace& workspace, std::string_view relative);
Result<std::string> rename_workspace_entry(const ApprovedWorkspace& workspace, std::string_view relative,
                                           std::string_view new_name);
Result<std::string> move_workspace_entry(const ApprovedWorkspace& workspace, std::string_view relative,
                                         std::string_view destination);
Result<void> delete_workspace_entry(const ApprovedWorkspace& workspace, std::string_view relative);
Result<DeletionPreview> preview_workspace_deletion(const ApprovedWorkspace& workspace, std::string_view relative);

Json to_json(const WorkspaceApprovalResult& result);
Json to_json(const NoteWriteResult& result);
Json to_json(const DeletionPreview& preview);

}  // namespace plumea_lib::workspace
