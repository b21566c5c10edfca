#include "bridge.hpp"

#include <atomic>
#include <memory>
#include <utility>

#include <fmt/format.h>

#include "bridge_scripts.hpp"
#include "lib/bridge/encoded_json.hpp"
#include "lib/bridge/message.hpp"
#include "origin.hpp"
#include "threading.hpp"

namespace plumea::shell {

namespace {

// One call waiting for its answer. Answers exactly once: a second answer is ignored, and
// a call whose responder is dropped unanswered still gets an error instead of hanging.
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context, Json id, std::string name)
      : m_reply(webkit_script_message_reply_ref(reply)),
        m_context(JSC_CONTEXT(g_object_ref(context))),
        m_id(std::move(id)),
        m_name(std::move(name)) {}

  ~PendingReply() {
    if (m_reply.load()) answer(tl::unexpected<Json>(fmt::format("Command {} ended without a reply", m_name)));
  }

  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  void answer(const Outcome& outcome) {
    WebKitScriptMessageReply* reply = m_reply.exchange(nullptr);
    if (!reply) return;
    auto text = reply_text(m_id, outcome);
    // Only the winner of the exchange above gets here, so the context moves exactly once,
    // and it is released on the main thread with the reply.
    JSCContext* context = std::exchange(m_context, nullptr);
    auto finish = [reply, context, text = std::move(text)] {
      g_autoptr(JSCValue) value = jsc_value_new_string(context, text.c_str());
      webkit_script_message_reply_return_value(reply, value);
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    };
    if (is_main_thread()) {
      finish();
    } else {
      post_to_main(std::move(finish));
    }
  }

 private:
  std::atomic<WebKitScriptMessageReply*> m_reply;
  JSCContext* m_context;
  Json m_id;
  std::string m_name;
};

void answer_now(WebKitScriptMessageReply* reply, JSCContext* context, const Json& id, std::string_view error) {
  const auto text = reply_text(id, tl::unexpected<Json>(std::string(error)));
  g_autoptr(JSCValue) answer = jsc_value_new_string(context, text.c_str());
  webkit_script_message_reply_return_value(reply, answer);
}

void answer_now(WebKitScriptMessageReply* reply, JSCValue* value, const Json& id, std::string_view error) {
  answer_now(reply, jsc_value_get_context(value), id, error);
}

// A message's reply and script context, held from its arrival until its call is taken.
struct HeldReply {
  HeldReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply(webkit_script_message_reply_ref(reply)), context(JSC_CONTEXT(g_object_ref(context))) {}
  ~HeldReply() {
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  }
  HeldReply(const HeldReply&) = delete;
  HeldReply& operator=(const HeldReply&) = delete;

  WebKitScriptMessageReply* reply;
  JSCContext* context;
};

}  // namespace

bool caller_allowed(std::string_view window_label, const char* current_uri) {
  return window_label == "main" && current_uri != nullptr && is_embedded_address(current_uri);
}

// Written piece by piece so a large reply (a whole note, a file in Base64) is never
// copied into a second JSON tree first.
std::string reply_text(const Json& id, const Outcome& outcome) {
  std::string text = "{\"id\":";
  plumea_lib::bridge::append_json(text, id);
  text += outcome ? ",\"ok\":true,\"value\":" : ",\"ok\":false,\"value\":";
  plumea_lib::bridge::append_json(text, outcome ? *outcome : outcome.error());
  text += '}';
  return text;
}

Bridge::Bridge(CallRouter route)
    : m_route(std::move(route)),
      m_lane(
          large_message_bytes, [](std::function<void()> task) { spawn(std::move(task)); },
          [](std::function<void()> task) { post_to_main(std::move(task)); }) {}

struct Bridge::Attachment {
  Bridge* bridge;
  WebKitWebView* view;  // the content manager's one view; outlives every message
  std::string label;
};

void Bridge::attach(WebKitWebView* view, WebKitUserContentManager* manager, std::string window_label) {
  const char* allow[] = {bridge_url_pattern, nullptr};
  g_autoptr(WebKitUserScript) page_script = webkit_user_script_new(
      std::string(page_world_script).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  g_autoptr(WebKitUserScript) relay_script = webkit_user_script_new_for_world(
      std::string(relay_world_script).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, bridge_world, allow, nullptr);
  // The relay listens before the page world can dispatch anything.
  webkit_user_content_manager_add_script(manager, relay_script);
  webkit_user_content_manager_add_script(manager, page_script);

  auto* attachment = new Attachment{this, view, std::move(window_label)};
  const std::string signal = std::string("script-message-with-reply-received::") + bridge_handler;
  g_signal_connect_data(
      manager, signal.c_str(), G_CALLBACK(&Bridge::on_message), attachment,
      [](gpointer data, GClosure*) { delete static_cast<Attachment*>(data); }, GConnectFlags{});
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, bridge_handler, bridge_world);
}

gboolean Bridge::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                            gpointer data) {
  const auto* attachment = static_cast<const Attachment*>(data);
  try {
    attachment->bridge->handle(*attachment, value, reply);
  } catch (const std::exception& error) {
    answer_now(reply, value, nullptr, fmt::format("The bridge failed: {}", error.what()));
  } catch (...) {
    answer_now(reply, value, nullptr, "The bridge failed");
  }
  return TRUE;
}

void Bridge::handle(const Attachment& attachment, JSCValue* value, WebKitScriptMessageReply* reply) {
  if (!jsc_value_is_string(value)) {
    answer_now(reply, value, nullptr, "bridge messages must be JSON text");
    return;
  }
  g_autofree char* text = jsc_value_to_string(value);
  if (text == nullptr) {
    answer_now(reply, value, nullptr, "invalid args: the bridge message could not be read as text");
    return;
  }
  // The caller is judged as the message arrives: by the time a large one is read, the view
  // may show another address.
  const bool allowed = caller_allowed(attachment.label, webkit_web_view_get_uri(attachment.view));
  auto held = std::make_shared<HeldReply>(reply, jsc_value_get_context(value));
  m_lane.take(text, [this, allowed, held](DecodedMessage message) {
    if (!message) {
      answer_now(held->reply, held->context, message.error().id, message.error().refusal);
      return;
    }
    if (!allowed) {
      answer_now(held->reply, held->context, message->id, plumea_lib::bridge::command_not_allowed(message->name));
      return;
    }
    auto pending = std::make_shared<PendingReply>(held->reply, held->context, std::move(message->id), message->name);
    m_route(message->name, std::move(message->args), [pending](Outcome outcome) { pending->answer(outcome); });
  });
}

}  // namespace plumea::shell
