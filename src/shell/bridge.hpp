#pragma once
// The command bridge's native end: the script message handler, registered with reply in
// the bridge's isolated world of each view's own content manager. Every call is checked
// before anything runs: it must come from the view of the window `main` while that view
// shows the embedded origin. Replies travel as one JSON text {id, ok, value}; a large one
// waits for one fetch of the page's own origin, and the message reply names its address
// as {id, via}.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <webkit2/webkit2.h>

#include "lib/app_handle.hpp"
#include "lib/bridge/command_table.hpp"
#include "message_lane.hpp"

namespace plumea::shell {

using plumea_lib::Json;
using plumea_lib::bridge::Outcome;
using plumea_lib::bridge::Responder;

// Whether a call may run: the calling view belongs to the window `main` and its current
// address is on the embedded origin.
bool caller_allowed(std::string_view window_label, const char* current_uri);

// A call that passed the check: name, the argument value, and the one-shot responder.
using CallRouter = std::function<void(const std::string& name, Json args, Responder respond)>;

// The reply text the page's bridge reads.
std::string reply_text(const Json& id, const Outcome& outcome);

// Messages of this size or more are read off the main thread.
inline constexpr std::size_t large_message_bytes = 64 * 1024;

// Replies of this size or more are fetched by the page instead of passing through the
// message reply, whose conversion to a script value holds the main thread (about 12 ms a
// megabyte here) while a fetch streams the same bytes in small steps.
inline constexpr std::size_t fetched_reply_bytes = 256 * 1024;

// Keeps a reply's text for one fetch and returns the address to fetch, or nothing when it
// cannot be kept (the text then goes through the message reply).
using KeepForFetch = std::function<std::optional<std::string>(std::shared_ptr<std::string> text)>;

// What the message reply carries for the reply `text` of the call `id`: the text itself,
// or, when it is large and `keep` took it, the short {id, via} naming its address.
std::string message_reply_text(const Json& id, std::string text, const KeepForFetch& keep);

class Bridge {
 public:
  // `app` is whose page fetches the large replies; it must outlive the bridge.
  Bridge(CallRouter route, plumea_lib::AppHandle& app);
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // Installs the start-up scripts and the message handler in `manager`, which belongs to
  // `view` alone. The bridge must outlive the view.
  void attach(WebKitWebView* view, WebKitUserContentManager* manager, std::string window_label);

 private:
  struct Attachment;
  static gboolean on_message(WebKitUserContentManager* manager, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer attachment);
  void handle(const Attachment& attachment, JSCValue* value, WebKitScriptMessageReply* reply);

  CallRouter m_route;
  KeepForFetch m_keep;
  MessageLane m_lane;
};

}  // namespace plumea::shell
