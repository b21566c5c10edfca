#pragma once
// The application handle that command handlers and the reminder worker receive.
// The shell implements it; feature modules see only this interface, so they never
// include GTK or WebKit. Every method may be called from any thread unless noted.

#include <filesystem>
#include <optional>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "result.hpp"

namespace plumea_lib {

// Ordered, so replies, events and stored records keep the key order their types declare.
using Json = nlohmann::ordered_json;

// The per-user folders, named after the application identifier.
enum class UserDir { config, data, local_data, cache, log };

// A native-to-page message channel created by the page. Messages arrive in the
// order they were sent; sending never waits for the page, and a message that
// cannot be delivered is dropped.
class Channel {
 public:
  virtual ~Channel() = default;
  virtual void send(Json message) = 0;
};

class AppHandle {
 public:
  virtual ~AppHandle() = default;

  // The per-user folder of this kind, or the reason it cannot be found.
  virtual Result<std::filesystem::path> user_dir(UserDir which) const = 0;

  // Emits a named event with a JSON payload to every web view. Never blocks.
  virtual void emit(std::string_view event, Json payload) = 0;

  // Hands a desktop notification to the sender thread. Never blocks on the bus.
  virtual void notify(std::string summary, std::string body) = 0;

  // The page's file-system scope. `allow_directory` widens the run-time scope
  // (persisted across runs); `is_path_allowed` is the check every page file
  // operation and `openai_save_image` make.
  virtual void allow_directory(const std::filesystem::path& dir, bool recursive) = 0;
  virtual bool is_path_allowed(const std::filesystem::path& path) const = 0;

  // The same check for a path already canonical (absolute, no link, no "." or ".." on the
  // way), such as a note reached from the root's descriptor: it is judged as it stands,
  // without resolving it again, so reading thousands of notes costs no walk per note.
  virtual bool is_canonical_path_allowed(const std::filesystem::path& path) const { return is_path_allowed(path); }

  // The path as the scope judged it (links on the way resolved, the last name kept)
  // when the scope allows it, else none: what a file operation then acts on, through
  // a descriptor that never follows a link (workspace/rooted.hpp).
  virtual std::optional<std::filesystem::path> allowed_form(const std::filesystem::path& path) const {
    if (!is_path_allowed(path)) return std::nullopt;
    return path;
  }

  // Why the grants could not be kept for the next start, when their last save failed.
  virtual std::optional<std::string> grant_save_error() const { return std::nullopt; }

  // Whether the user picked this folder in the native folder dialog (in this or an
  // earlier run) or it was granted by an earlier approval.
  virtual bool was_chosen_by_user(const std::filesystem::path& dir) const = 0;

  // Turns a channel reference made by the page into a channel of the calling view.
  virtual Result<std::shared_ptr<Channel>> open_channel(std::string_view reference) = 0;

  // Ends the event loop; the process exits with this status.
  virtual void request_exit(int status) = 0;
};

}  // namespace plumea_lib
