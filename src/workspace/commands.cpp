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

// Plumea's own fallback folder, `workspace` in the data folder; empty when the data
// folder cannot be found.
fs::path app_storage_folder(const AppHandle& app) {
  auto data = app.user_dir(UserDir::data);
  return data ? *data / "workspace" : fs::path();
}

bool names_app_storage(const AppHandle& app, const fs::path& requested) {
  const fs::path own = app_storage_folder(app);
  return !own.empty() && requested.lexically_normal() == own.lexically_normal();
}

// Plumea owns the app-storage folder, so it needs no pick; only that exact folder,
// compared after both sides are canonical (a link there leads to the same check).
bool is_app_storage(const AppHandle& app, const fs::path& root) {
  const fs::path own = app_storage_folder(app);
  if (own.empty()) return false;
  auto canonical = canonical_root(own);
  return canonical && *canonical == root;
}

// The folder the page means, canonical: the open one, or one that approval would take
// (picked by the user in this or an earlier run, or app storage). A save still queued for
// a folder the page has just left then lands in that folder, never in the one open now,
// and no other folder is reached.
// The open workspace when `meant` names it, by its own path or through a link; none
// otherwise. Held by identity, so the guard refuses it once it was moved or replaced,
// instead of taking whatever its path leads to now.
std::optional<WorkspaceRoot> open_root_meant(const ApprovedWorkspace& workspace, const fs::path& meant) {
  auto open = workspace.require();
  if (!open) return std::nullopt;
  if (same_path(meant.lexically_normal(), open->path)) return std::move(*open);
  auto canonical = canonical_root(meant);
  if (canonical && *canonical == open->path) return std::move(*open);
  return std::nullopt;
}

Result<WorkspaceRoot> require_meant_root(const AppHandle& app, const ApprovedWorkspace& workspace,
                                         const fs::path& meant) {
  if (auto open = open_root_meant(workspace, meant)) return std::move(*open);
  auto canonical = canonical_root(meant);
  if (canonical && (app.was_chosen_by_user(*canonical) || is_app_storage(app, *canonical))) {
    return WorkspaceRoot(std::move(*canonical));
  }
  return fail(fmt::format("{} was not chosen as a workspace folder in Plumea.", display(meant)));
}

// Plumea's configuration folder holds the sealed API key: as a workspace, or inside
// one, it would put the key files within reach of the workspace commands.
Result<void> ensure_not_config_folder(const AppHandle& app, const fs::path& root) {
  auto config = app.user_dir(UserDir::config);
  if (!config) return {};
  auto canonical = sys::canonicalize(*config);
  const fs::path form = canonical ? *canonical : config->lexically_normal();
  if (is_within(form, root)) {
    return fail(fmt::format("{} holds Plumea's own settings and its API key, so it cannot be a workspace folder. "
                            "Choose another folder.",
                            display(root)));
  }
  return {};
}

}  // namespace

Result<WorkspaceApprovalResult> approve_workspace(AppHandle& app, ApprovedWorkspace& workspace,
                                                  std::string_view path) {
  const fs::path requested(std::string{path});
  // The app-storage folder may not exist yet on the first start.
  if (names_app_storage(app, requested)) {
    if (auto made = sys::create_directories(requested); !made) {
      return fail(fmt::format("Unable to create {}: {}", display(requested), sys::error_text(made.error())));
    }
  }
  PLUMEA_TRY(root, canonical_root(requested));
  if (!app.was_chosen_by_user(root) && !is_app_storage(app, root)) {
    return fail(fmt::format("{} was not chosen as a workspace folder in Plumea.", display_echo(path)));
  }
  PLUMEA_TRY_VOID(ensure_not_config_folder(app, root));
  fs::path sidecar = root / sidecar_name;
  PLUMEA_TRY(dir, open_checked_root(root));
  // From here on the root is this very folder: should it be moved or replaced by a
  // link later, every operation refuses it instead of following the path.
  auto identity = identity_of(dir.fd());
  if (!identity) return fail(fmt::format("Unable to open {}: {}", display(root), sys::error_text(identity.error())));
  const WorkspaceRoot held(root, *identity);
  // Checked before anything is granted: a sidecar that is a link refuses the folder.
  PLUMEA_TRY_VOID(prepare_sidecar_folders(dir));
  app.allow_directory(root, true);
  app.allow_directory(sidecar, true);
  // Without the saved grant the next start would refuse the folder and drop it.
  if (auto unsaved = app.grant_save_error()) {
    return fail(fmt::format("Plumea could not remember {} for its next start: {}", display(root), *unsaved));
  }
  remove_leftover_temporaries(dir, sys::process_started_nanoseconds());

  workspace.set(held);
  if (auto hand_off = workspace.hand_off(); hand_off.approved) hand_off.approved(app, held);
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

Result<NoteWriteResult> move_workspace_note(const ApprovedWorkspace& workspace, std::string_view from,
                                            std::string_view to, const std::optional<std::string>& expected_revision) {
  PLUMEA_TRY(root, workspace.require());
  return move_note(root, from, to, expected_revision);
}

Result<void> delete_workspace_note(const ApprovedWorkspace& workspace, std::string_view relative,
                                   const std::optional<std::string>& expected_revision) {
  PLUMEA_TRY(root, workspace.require());
  return delete_note(root, relative, expected_revision);
}

Result<std::optional<std::string>> workspace_note_revision(const ApprovedWorkspace& workspace,
                                                           std::string_view relative) {
  PLUMEA_TRY(root, workspace.require());
  return note_revision(root, relative);
}

Result<std::optional<DataFileRead>> read_workspace_file(const AppHandle& app, const ApprovedWorkspace& workspace,
                                                        const fs::path& meant, std::string_view relative,
                                                        const std::function<bool(const fs::path&)>& allowed) {
  PLUMEA_TRY(root, require_meant_root(app, workspace, meant));
  return read_data_file(root, relative, allowed);
}

Result<WrittenFile> write_workspace_file(const ApprovedWorkspace& workspace, const fs::path& meant,
                                         std::string_view relative, std::string_view contents,
                                         const std::optional<std::string>& expected_revision,
                                         const std::function<bool(const fs::path&)>& allowed) {
  PLUMEA_TRY_VOID(workspace.require());
  auto root = open_root_meant(workspace, meant);
  if (!root) {
    // A root the page opened before in this run, held as it was then: a save queued for
    // it lands there, while a folder only picked once (in an earlier run, say) is never
    // written to.
    auto canonical = canonical_root(meant);
    if (canonical) root = workspace.opened_before(*canonical);
    if (!root) root = workspace.opened_before(meant.lexically_normal());
  }
  if (!root) {
    return fail(fmt::format("{} was not opened as the workspace folder in this run of Plumea.", display(meant)));
  }
  return write_data_file(*root, relative, contents, expected_revision, allowed);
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
