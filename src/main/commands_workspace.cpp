#include "commands_workspace.hpp"

#include <fmt/format.h>

#include "lib/bridge/args.hpp"
#include "lib/bridge/encoded_json.hpp"
#include "shell/note_bodies_endpoint.hpp"
#include "workspace/commands.hpp"
#include "workspace/note_batch.hpp"
#include "workspace/note_bodies.hpp"
#include "workspace/note_index.hpp"

namespace plumea_lib {

namespace ws = workspace;
using bridge::Args;
using bridge::Outcome;
using bridge::RunMode;

namespace {

// A failed read or a failed command: the message string is the page's rejection.
Outcome refused(std::string message) { return tl::unexpected<Json>(std::move(message)); }

template <class T>
Outcome reply(Result<T> result) {
  if (!result) return refused(std::move(result).error());
  if constexpr (std::is_same_v<T, std::string>) {
    return Json(std::move(*result));
  } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
    return *result ? Json(std::move(**result)) : Json(nullptr);
  } else {
    return ws::to_json(*result);
  }
}

Outcome reply(Result<void> result) {
  if (!result) return refused(std::move(result).error());
  return Json(nullptr);
}

// The page's file scope as the batched reads check it, so they refuse what the page's
// own read of the same path would.
Result<ws::ScopeCheck> page_scope(const Args& args) {
  AppHandle* app = args.app();
  if (app == nullptr) return fail("The application is not ready yet.");
  return ws::ScopeCheck([app](const std::filesystem::path& path) { return app->is_path_allowed(path); });
}

// The check of note reads: a note is judged at the path it was opened by, which the read
// has made canonical (reached from the root's descriptor with no link on the way, or
// resolved by the guard), so the scope need not resolve it again for every note.
Result<ws::ScopeCheck> note_scope(const Args& args) {
  AppHandle* app = args.app();
  if (app == nullptr) return fail("The application is not ready yet.");
  return ws::ScopeCheck([app](const std::filesystem::path& path) { return app->is_canonical_path_allowed(path); });
}

// The texts of the list under `key`; `fits` judges the list's length before anything
// is copied out of it.
Result<std::vector<std::string>> texts(const Args& args, std::string_view key,
                                       Result<void> (*fits)(std::size_t count)) {
  PLUMEA_TRY(list, args.json_array(key));
  PLUMEA_TRY_VOID(fits(list.size()));
  std::vector<std::string> out;
  out.reserve(list.size());
  for (auto& item : list) {
    if (!item.is_string()) {
      return fail(bridge::argument_refusal(
          args.command(), key, "invalid type: " + bridge::describe_json_type(item) + ", expected a string"));
    }
    out.push_back(std::move(item.get_ref<std::string&>()));
  }
  return out;
}

// A folder the page names: an absolute path, or one below the data folder with
// `baseDir` "data" (the page names its app-storage folder without knowing where it lies).
Result<std::filesystem::path> folder_meant(const Args& args, std::string_view key) {
  PLUMEA_TRY(path, args.text(key));
  PLUMEA_TRY(base, args.optional_text("baseDir"));
  if (args.app() == nullptr) return fail("The application is not ready yet.");
  if (!base) return std::filesystem::path(path);
  if (*base != "data") {
    return fail(bridge::argument_refusal(args.command(), "baseDir",
                                         fmt::format("unknown folder `{}`, expected data", *base)));
  }
  auto data = args.app()->user_dir(UserDir::data);
  if (!data) return fail(fmt::format("Unable to find the data folder: {}", data.error()));
  return *data / path;
}

#define PLUMEA_READ(var, expr)                                        \
  auto var##_read = (expr);                                           \
  if (!var##_read) return refused(std::move(var##_read).error());     \
  auto var = std::move(*var##_read)

}  // namespace

void register_workspace_commands(bridge::CommandTable& table, AppState& state) {
  ws::ApprovedWorkspace& workspace = state.workspace;

  table.add("approve_workspace", RunMode::sync, [&workspace](const Args& args) -> Outcome {
    PLUMEA_READ(path, folder_meant(args, "path"));
    return reply(ws::approve_workspace(*args.app(), workspace, path.string()));
  });

  // Arguments sent with it are ignored; it never fails, and the grants stay.
  table.add("forget_workspace", RunMode::sync, [&workspace](const Args&) -> Outcome {
    ws::forget_workspace(workspace);
    return Json(nullptr);
  });

  table.add("write_workspace_note", RunMode::sync, [&workspace](const Args& args) -> Outcome {
    PLUMEA_READ(relative, args.text("relativePath"));
    PLUMEA_READ(contents, args.text("contents"));
    PLUMEA_READ(expected, args.optional_text("expectedRevision"));
    return reply(ws::write_workspace_note(workspace, relative, contents, expected));
  });

  // Compare-and-swap steps on one note: nothing is moved or removed unless it still is
  // the version the page saw.
  table.add("move_workspace_note", RunMode::sync, [&workspace](const Args& args) -> Outcome {
    PLUMEA_READ(from, args.text("fromPath"));
    PLUMEA_READ(to, args.text("toPath"));
    PLUMEA_READ(expected, args.optional_text("expectedRevision"));
    return reply(ws::move_workspace_note(workspace, from, to, expected));
  });

  table.add("delete_workspace_note", RunMode::sync, [&workspace](const Args& args) -> Outcome {
    PLUMEA_READ(relative, args.text("relativePath"));
    PLUMEA_READ(expected, args.optional_text("expectedRevision"));
    return reply(ws::delete_workspace_note(workspace, relative, expected));
  });

  table.add("workspace_note_revision", RunMode::sync, [&workspace](const Args& args) -> Outcome {
    PLUMEA_READ(relative, args.text("relativePath"));
    return reply(ws::workspace_note_revision(workspace, relative));
  });

  // Whole-workspace reads off the main thread: the note files of every folder, and
  // many notes with their revisions in one reply.
  table.add("scan_workspace_notes", RunMode::async, [&workspace](const Args& args) -> Outcome {
    PLUMEA_READ(allowed, page_scope(args));
    PLUMEA_READ(root, workspace.require());
    auto scan = ws::scan_notes(root, allowed);
    if (!scan) return refused(std::move(scan).error());
    return ws::to_json(*scan);
  });

  table.add("read_workspace_note", RunMode::async, [&workspace](const Args& args) -> Outcome {
    PLUMEA_READ(relative, args.text("relativePath"));
    PLUMEA_READ(allowed, note_scope(args));
    PLUMEA_READ(root, workspace.require());
    auto read = ws::read_note(root, relative, allowed);
    if (!read) return refused(std::move(read).error());
    return ws::to_json(read);
  });

  table.add("read_workspace_notes", RunMode::async, [&workspace](const Args& args) -> Outcome {
    PLUMEA_READ(relatives, texts(args, "relativePaths", ws::ensure_batch_fits));
    PLUMEA_READ(allowed, note_scope(args));
    PLUMEA_READ(root, workspace.require());
    Json list = Json::array();
    for (const auto& outcome : ws::read_notes(root, relatives, allowed)) list.push_back(ws::to_json(outcome));
    return list;
  });

  // The notes list's index: every note's revision, size and head, without its body.
  table.add("index_workspace_notes", RunMode::async, [&workspace](const Args& args) -> Outcome {
    PLUMEA_READ(allowed, note_scope(args));
    PLUMEA_READ(root, workspace.require());
    auto index = ws::index_notes(root, allowed);
    if (!index) return refused(std::move(index).error());
    return bridge::encoded_json(ws::to_json_text(*index));
  });

  // The bodies of many notes as one fetch of the page's own origin, raw UTF-8 instead of
  // escaped text in a reply. The notes are read when the page fetches the address.
  table.add("open_note_bodies", RunMode::async, [&workspace](const Args& args) -> Outcome {
    PLUMEA_READ(relatives, texts(args, "relativePaths", ws::ensure_batch_fits));
    PLUMEA_READ(allowed, note_scope(args));
    PLUMEA_READ(root, workspace.require());
    auto read = [root = std::move(root), relatives = std::move(relatives), allowed = std::move(allowed)] {
      return ws::read_framed_bodies(root, relatives, allowed);
    };
    PLUMEA_READ(url, plumea::shell::open_note_bodies_read(*args.app(), std::move(read)));
    return Json{{"url", std::move(url)}};
  });

  // The page's own data files (to-dos, boards, tags, view state), written against the
  // revision read with them, as notes are.
  table.add("read_workspace_file", RunMode::async, [&workspace](const Args& args) -> Outcome {
    PLUMEA_READ(meant, folder_meant(args, "root"));
    PLUMEA_READ(relative, args.text("relativePath"));
    PLUMEA_READ(allowed, page_scope(args));
    auto read = ws::read_workspace_file(*args.app(), workspace, meant, relative, allowed);
    if (!read) return refused(std::move(read).error());
    return ws::to_json(*read);
  });

  table.add("write_workspace_file", RunMode::sync, [&workspace](const Args& args) -> Outcome {
    PLUMEA_READ(meant, folder_meant(args, "root"));
    PLUMEA_READ(relative, args.text("relativePath"));
    PLUMEA_READ(contents, args.text("contents"));
    PLUMEA_READ(expected, args.optional_text("expectedRevision"));
    PLUMEA_READ(allowed, page_scope(args));
    return reply(ws::write_workspace_file(workspace, meant, relative, contents, expected, allowed));
  });

  table.add("create_workspace_directory", RunMode::sync, [&workspace](const Args& args) -> Outcome {
    PLUMEA_READ(relative, args.text("relativePath"));
    return reply(ws::create_workspace_directory(workspace, relative));
  });

  table.add("rename_workspace_entry", RunMode::sync, [&workspace](const Args& args) -> Outcome {
    PLUMEA_READ(relative, args.text("relativePath"));
    PLUMEA_READ(new_name, args.text("newName"));
    return reply(ws::rename_workspace_entry(workspace, relative, new_name));
  });

  table.add("move_workspace_entry", RunMode::sync, [&workspace](const Args& args) -> Outcome {
    PLUMEA_READ(relative, args.text("relativePath"));
    PLUMEA_READ(destination, args.text("destinationDirectory"));
    return reply(ws::move_workspace_entry(workspace, relative, destination));
  });

  table.add("delete_workspace_entry", RunMode::sync, [&workspace](const Args& args) -> Outcome {
    PLUMEA_READ(relative, args.text("relativePath"));
    return reply(ws::delete_workspace_entry(workspace, relative));
  });

  table.add("preview_workspace_deletion", RunMode::sync, [&workspace](const Args& args) -> Outcome {
    PLUMEA_READ(relative, args.text("relativePath"));
    return reply(ws::preview_workspace_deletion(workspace, relative));
  });
}

}  // namespace plumea_lib
