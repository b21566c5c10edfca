#pragma once
// The command bridge's native end: the script message handler, registered with reply in
// the bridge's isolated world of each view's own content manager. Every call is checked
// before anything runs: it must come from the view of the window `main` while that view
// shows the embedded origin. Replies travel as one JSON text {id, ok, value}.

#include <functional>
#include <string>
#include <string_view>

#include <webkit2/webkit2.h>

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

class Bridge {
 public:
  explicit Bridge(CallRouter route);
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
  MessageLane m_lane;
};

}  // namespace plumea::shell
