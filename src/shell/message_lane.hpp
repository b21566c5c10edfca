#pragma once
// The order the page's calls are taken in. Every call reaches its command in the order its
// message arrived; the text of a large one (ten thousand to-do items, a long note) is
// read off the main thread, so the window stays responsive meanwhile, and the calls that
// arrive behind it wait for it rather than overtake it.

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "lib/bridge/message.hpp"

namespace plumea::shell {

using DecodedMessage = tl::expected<plumea_lib::bridge::CallMessage, plumea_lib::bridge::UnreadableMessage>;

class MessageLane {
 public:
  using Deliver = std::function<void(DecodedMessage)>;
  using Runner = std::function<void(std::function<void()>)>;

  // Texts of `large_bytes` or more are read through `off_main`, and their result comes
  // back through `to_main`; smaller ones are read in place when nothing waits before them.
  MessageLane(std::size_t large_bytes, Runner off_main, Runner to_main);
  MessageLane(const MessageLane&) = delete;
  MessageLane& operator=(const MessageLane&) = delete;

  // Main thread only. `deliver` runs on the main thread with the decoded call, after the
  // deliveries of every text taken before this one.
  void take(std::string text, Deliver deliver);

 private:
  struct Entry {
    std::string text;
    Deliver deliver;
    std::optional<DecodedMessage> decoded;
  };

  void pump();
  void decode_off_main(Entry& entry);

  std::size_t m_large_bytes;
  Runner m_off_main;
  Runner m_to_main;
  std::deque<Entry> m_waiting;
  bool m_decoding = false;
};

}  // namespace plumea::shell
