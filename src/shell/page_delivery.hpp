#pragma once
// Native-to-page messages: channel messages and events. Each travels as one JSON text
// handed as an argument to a fixed function in the bridge's isolated world, and only to
// a view that still shows the embedded page. Undeliverable messages are dropped.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include <webkit2/webkit2.h>

#include "lib/app_handle.hpp"

namespace plumea::shell {

using plumea_lib::Json;

// Main thread only. Drops the message when the view no longer shows the embedded page.
void deliver_to_page(WebKitWebView* view, const Json& message);

// The id of a channel reference "plumea-channel:<decimal id>", or nullopt.
std::optional<std::uint64_t> parse_channel_reference(std::string_view reference);

// Counts the documents a view has shown: a channel belongs to the document that made
// it, and a later document (a reload) must not receive its messages, even though it
// numbers its own channels from the start again. Written on the main thread.
using PageGeneration = std::shared_ptr<std::atomic<std::uint64_t>>;

// The numbering of one channel of one document. Shared by every native handle of that
// channel, concurrent or one after another, so the page's order never restarts.
using ChannelSequence = std::shared_ptr<std::atomic<std::uint64_t>>;

// A channel the page created in one view. `send` may be called from any thread and
// never waits; every message gets the channel's next sequence number, so the page can
// hand them to its handler in order. The page keeps its end for the life of the
// document, since a reference may be passed to another call later.
class PageChannel final : public plumea_lib::Channel {
 public:
  PageChannel(WebKitWebView* view, std::uint64_t id, PageGeneration current, std::uint64_t generation,
              ChannelSequence sequence);
  ~PageChannel() override;
  PageChannel(const PageChannel&) = delete;
  PageChannel& operator=(const PageChannel&) = delete;

  void send(Json message) override;

 private:
  void post(Json envelope);

  GWeakRef* m_view;  // shared with the posted tasks, freed by the last of them
  std::uint64_t m_id;
  PageGeneration m_current;
  std::uint64_t m_generation;
  ChannelSequence m_sequence;
};

}  // namespace plumea::shell
