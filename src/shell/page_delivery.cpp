/*
 * Carries JSON messages to the page's script. PageChannel::send wraps a message with the channel's
 * id and a sequence number, post moves the envelope to the main thread, and deliver_to_page passes
 * it to a function in the bridge's script world. Messages for a replaced document or a destroyed
 * view are dropped on the way.
 */
#include "page_delivery.hpp"

#include <charconv>

#include "bridge_scripts.hpp"
#include "origin.hpp"
#include "threading.hpp"

namespace plumea::shell {

namespace {

void on_delivered(GObject* view, GAsyncResult* result, gpointer) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(JSCValue) value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  // A page that is gone or navigating cannot take the message: dropped by design.
}

}  // namespace

void deliver_to_page(WebKitWebView* view, const Json& message) {
  const char* uri = webkit_web_view_get_uri(view);
  if (!uri || !is_embedded_address(uri)) return;
  // Invalid UTF-8 is replaced instead of raising an exception, and control characters come out
  // escaped, so the text suits a GVariant string, which must be valid UTF-8 without NULs.
  const auto text = message.dump(-1, ' ', false, Json::error_handler_t::replace);
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert(&arguments, "message", "s", text.c_str());
  webkit_web_view_call_async_javascript_function(view, deliver_function_body.data(),
                                                 static_cast<gssize>(deliver_function_body.size()),
                                                 g_variant_dict_end(&arguments), bridge_world, nullptr, nullptr,
                                                 &on_delivered, nullptr);
}

// "plumea-channel:42" gives 42; "plumea-channel:42x" stops before the end and
// "plumea-channel:18446744073709551616" overflows 64 bits, so both give nullopt.
std::optional<std::uint64_t> parse_channel_reference(std::string_view reference) {
  constexpr std::string_view prefix = "plumea-channel:";
  if (!reference.starts_with(prefix)) return std::nullopt;
  const auto digits = reference.substr(prefix.size());
  if (digits.empty() || digits.front() == '+' || digits.front() == '-') return std::nullopt;
  std::uint64_t id = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  if (ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return id;
}

PageChannel::PageChannel(WebKitWebView* view, std::uint64_t id, PageGeneration current, std::uint64_t generation,
                         ChannelSequence sequence)
    : m_view(g_new0(GWeakRef, 1)),
      m_id(id),
      m_current(std::move(current)),
      m_generation(generation),
      m_sequence(std::move(sequence)) {
  // The weak reference lives on the heap because posted steps may still use it after the channel
  // itself is gone.
  g_weak_ref_init(m_view, view);
}

PageChannel::~PageChannel() {
  // Cleared on the main thread, after every message posted before it went out.
  GWeakRef* view = m_view;
  post_to_main([view] {
    g_weak_ref_clear(view);
    g_free(view);
  });
}

void PageChannel::send(Json message) {
  post(Json{{"kind", "channel"}, {"id", m_id}, {"seq", m_sequence->fetch_add(1)}, {"message", std::move(message)}});
}

void PageChannel::post(Json envelope) {
  GWeakRef* view_ref = m_view;
  // The generation is compared on delivery, not on sending: a channel made at generation 3 drops
  // its queued messages once the shared counter reads 4.
  post_to_main([view_ref, current = m_current, generation = m_generation, envelope = std::move(envelope)] {
    if (current->load() != generation) return;  // the document that made the channel is gone
    g_autoptr(GObject) view = static_cast<GObject*>(g_weak_ref_get(view_ref));
    if (view) deliver_to_page(WEBKIT_WEB_VIEW(view), envelope);
  });
}

}  // namespace plumea::shell
