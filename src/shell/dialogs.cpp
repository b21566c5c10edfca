/*
 * Answers a page's request for files or folders without blocking while the user chooses.
 * `open_dialog` reads the arguments, then either answers at once from the automation setting or
 * shows the chooser and returns, leaving the request and responder in a `PendingDialog` for
 * `on_response`. Both routes end in `grant_and_answer`, so access is granted and the answer shaped
 * in one place.
 */
#include "dialogs.hpp"

#include <gtk/gtk.h>

#include <cctype>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "automation.hpp"
#include "fs/fs_plugin.hpp"
#include "lib/bridge/args.hpp"
#include "workspace/sys.hpp"
#include "workspace/text.hpp"

namespace plumea::shell {

using plumea_lib::fail;
using plumea_lib::Json;

namespace {

// The defaults stand for whatever the page leaves out; an empty title lets GTK choose its own.
// Each filter pairs a display name with extensions written without the leading dot.
struct OpenRequest {
  bool directory = false;
  bool multiple = false;
  bool recursive = false;
  std::string title;
  std::vector<std::pair<std::string, std::vector<std::string>>> filters;
};

// Only a JSON `true` counts: a missing key, another type or arguments that are not an object all
// read as false.
bool flag(const Json& args, const char* key) {
  auto it = args.is_object() ? args.find(key) : args.end();
  return it != args.end() && it->is_boolean() && it->get<bool>();
}

OpenRequest read_request(const Json& args) {
  OpenRequest request;
  request.directory = flag(args, "directory");
  request.multiple = flag(args, "multiple");
  request.recursive = flag(args, "recursive");
  if (args.is_object() && args.contains("title") && args["title"].is_string()) request.title = args["title"];
  if (args.is_object() && args.contains("filters") && args["filters"].is_array()) {
    for (const auto& filter : args["filters"]) {
      if (!filter.is_object()) continue;
      std::vector<std::string> extensions;
      for (const auto& ext : filter.value("extensions", Json::array())) {
        if (ext.is_string()) extensions.push_back(ext.get<std::string>());
      }
      request.filters.emplace_back(filter.value("name", std::string()), std::move(extensions));
    }
  }
  return request;
}

// Grants what the user picked, then answers with it: a path, a list, or null.
Json grant_and_answer(const OpenRequest& request, const std::vector<std::string>& picks) {
  // A cancelled dialog ends here with null, before the scope is touched.
  if (picks.empty()) return nullptr;
  if (auto scope = installed_fs_scope()) {
    for (const auto& pick : picks) {
      std::filesystem::path path(pick);
      // The kind comes from the disk, not from `request.directory`, so each pick gets the grant
      // that fits it.
      if (plumea_lib::workspace::sys::is_directory(path)) {
        scope->allow_directory(path, request.recursive);
        scope->remember_chosen(path);
      } else {
        scope->allow_file(path);
      }
    }
  }
  // The shape follows the request, not the number of picks: with `multiple` set, a single file
  // still comes back as a list of one.
  if (!request.multiple) return plumea_lib::workspace::lossy_utf8(picks.front());
  Json list = Json::array();
  for (const auto& pick : picks) list.push_back(plumea_lib::workspace::lossy_utf8(pick));
  return list;
}

// The automation answer, when one is configured.
std::optional<std::vector<std::string>> automation_pick() {
  // No value means the real dialog must be shown, while an empty list means a cancelled one; the
  // caller depends on the difference.
  if (!automation_requested()) return std::nullopt;
  const char* pick = std::getenv("PLUMEA_AUTOMATION_PICK");
  if (pick == nullptr || *pick == '\0') return std::nullopt;
  std::vector<std::string> picks;
  std::string text = pick;
  if (text == "cancel") return picks;
  std::size_t start = 0;
  // Splits on newlines and skips empty pieces: "a\n\nb" gives a, then nothing at index 2, then b,
  // and ends when `start` reaches 5, past the length of 4.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) picks.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return picks;
}

// Keeps a request alive between showing the dialog and its response. It is allocated by
// `open_dialog`, freed by `on_response`, and holds the reference to the dialog that creation
// returned.
struct PendingDialog {
  OpenRequest request;
  Responder respond;
  GtkFileChooserNative* dialog;
};

std::vector<std::string> chosen_files(GtkNativeDialog* native, gint response) {
  std::vector<std::string> picks;
  // Every response but accept, such as cancelling or closing, yields no picks and so becomes null.
  if (response != GTK_RESPONSE_ACCEPT) return picks;
  GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(native));
  for (GSList* item = files; item != nullptr; item = item->next) {
    picks.emplace_back(static_cast<char*>(item->data));
    // GTK hands over both the strings and the list; each string is freed once copied, the list
    // after the loop.
    g_free(item->data);
  }
  g_slist_free(files);
  return picks;
}

// Must run only once per dialog, because it takes ownership of `data` and drops the dialog's
// reference.
void on_response(GtkNativeDialog* native, gint response, gpointer data) noexcept {
  std::unique_ptr<PendingDialog> pending(static_cast<PendingDialog*>(data));
  // Nothing may escape into GTK: a failure here still answers the page.
  try {
    auto picks = chosen_files(native, response);
    pending->respond(grant_and_answer(pending->request, picks));
  } catch (const std::exception& error) {
    pending->respond(tl::unexpected<Json>(std::string("The open dialog failed: ") + error.what()));
  }
  g_object_unref(pending->dialog);
}

void add_filters(GtkFileChooser* chooser, const OpenRequest& request) {
  for (const auto& [name, extensions] : request.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, name.c_str());
    for (const auto& ext : extensions) {
      // GTK's patterns are case-sensitive; notes come as .md, .MD, .Markdown...
      std::string pattern = "*.";
      // Each letter becomes a two-case set, so "md" gives `*.[mM][dD]` and "7z" gives `*.7[zZ]`.
      for (char c : ext) {
        // `std::isalpha` is undefined for negative values, which a plain `char` may hold for
        // non-ASCII bytes.
        unsigned char u = static_cast<unsigned char>(c);
        if (std::isalpha(u)) {
          pattern += '[';
          pattern += static_cast<char>(std::tolower(u));
          pattern += static_cast<char>(std::toupper(u));
          pattern += ']';
        } else {
          pattern += c;
        }
      }
      gtk_file_filter_add_pattern(filter, pattern.c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);  // the chooser takes the filter
  }
}

void open_dialog(ShellApp& app, const Json& args, Responder respond) {
  OpenRequest request = read_request(args);
  // Checked before any GTK object is made, so an automated answer leaves nothing to release.
  if (auto picks = automation_pick()) {
    respond(grant_and_answer(request, *picks));
    return;
  }
  Window* main = app.window("main");
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      request.title.empty() ? nullptr : request.title.c_str(), main ? main->gtk_window() : nullptr,
      request.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, "_Open", "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, request.multiple);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  add_filters(chooser, request);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  // Moves the request away, so the title, mode and filters must be taken from it above. The
  // handler is connected before the dialog is shown, so no response can be missed.
  auto* pending = new PendingDialog{std::move(request), std::move(respond), dialog};
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace

plumea_lib::Result<void> install_dialogs(ShellApp& app) {
  // Fails at start-up rather than offering a dialog whose picks could not be granted.
  if (!installed_fs_scope()) return fail(std::string("the file-system plug-in is not installed"));
  // The handler keeps a reference to `app`, which must therefore outlive it.
  app.ops().add("shell.dialog.open", [&app](const Json& args, plumea_lib::AppHandle&, Responder respond) {
    open_dialog(app, args, std::move(respond));
  });
  return {};
}

}  // namespace plumea::shell
