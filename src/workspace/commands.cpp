#include "commands.hpp"

#include <fmt/format.h>

#include "guard.hpp"
#include "sidecar.hpp"
#include "sys.hpp"
#include "text.hpp"

namespace plumea_lib::workspace {

namespace {

std::string root_name(const fs::path& root) {
  fs::path name = root.filename();
  return name.empty() ? display(root) : display(name);
}

}  // namespace

Result<WorkspaceApprovalResult> approve_workspace(AppHandle& app, ApprovedWorkspace& workspace,
                                                  std::string_view path) {
  PLUMEA_TRY(root, canonical_root(fs::path(std::string(path))));
  if (!app.was_chosen_by_user(root)) {
    return fail(fmt::format("{} was not chosen as a workspace folder in Plumea.", lossy_utf8(path)));
  }
  fs::path sidecar = root / sidecar_name;
  PLUMEA_TRY(dir, open_checked_root(root));
  // Checked before anything is granted: a sidecar that is a link refuses the folder.
  PLUMEA_TRY_VOID(prepare_sidecar_folders(dir));
  app.allow_directory(root, true);
  app.allow_directory(sidecar, true);
  // Without the saved grant the next start would refuse the folder and drop it.
  if (auto unsaved = app.grant_save_error()) {
    return fail(fmt::format("Plumea could not remember {} for its next start: {}", display(root), *unsaved));
  }
  remove_leftover_temporaries(dir);

  workspace.set(root);
  if (auto hand_off = workspace.hand_off(); hand_off.approved) hand_off.approved(app, root);
  return WorkspaceApprovalResult{display(root), root_name(root), display(sidecar)};
}

void forget_workspace(ApprovedWorkspace& workspace) {
  workspace.clear();
  if (auto hand_off = workspace.hand_off(); hand_off.forgotten) hand_off.forgotten();
}

Result<NoteWriteResult> write_workspace_note(const ApprovedWorkspace& workspace, std::string_view relative,
                                             std::string_view contents,
                                             const std::optional<std::string>& expected_revision) {
  PLUMEA_TRY(root, workspace.require());
  return write_note(root, relative, contents, expected_revision);
}

Result<std::optional<std::string>> workspace_note_revision(const ApprovedWorkspace& workspace,
                                                           std::string_view relative) {
  PLUMEA_TRY(root, workspace.require());
  return note_revision(root, relative);
}

Result<std::string> create_workspace_directory(const ApprovedWorkspace& workspace, std::string_view relative) {
  PLUMEA_TRY(root, workspace.require());
  return workspace::create_directory(root, relative);
}

Result<std::string> rename_workspace_entry(const ApprovedWorkspace& workspace, std::string_view relative,
                                           std::string_view new_name) {
  PLUMEA_TRY(root, workspace.require());
  return rename_entry(root, relative, new_name);
}

Result<std::string> move_workspace_entry(const ApprovedWorkspace& workspace, std::string_view relative,
                                         std::string_view destination) {
  PLUMEA_TRY(root, workspace.require());
  return move_entry(root, relative, destination);
}

Result<void> delete_workspace_entry(const ApprovedWorkspace& workspace, std::string_view relative) {
  PLUMEA_TRY(root, workspace.require());
  return delete_entry(root, relative);
}

Result<DeletionPreview> preview_workspace_deletion(const ApprovedWorkspace& workspace, std::string_view relative) {
  PLUMEA_TRY(root, workspace.require());
  return preview_deletion(root, relative);
}

Json to_json(const WorkspaceApprovalResult& result) {
  return Json{{"path", result.path}, {"name", result.name}, {"sidecarPath", result.sidecar_path}};
}

Json to_json(const NoteWriteResult& result) { return Json{{"path", result.path}, {"revision", result.revision}}; }

Json to_json(const DeletionPreview& preview) {
  return Json{{"isDirectory", preview.is_directory},
              {"fileCount", preview.file_count},
              {"directoryCount", preview.directory_count}};
}

}  // namespace plumea_lib::workspace
