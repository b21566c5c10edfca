/*
 * Works a queue of incoming texts from the front. Small ones are decoded on the spot and handed to
 * their callback; a large one stops the loop and is decoded through m_off_main. The step sent back
 * through m_to_main stores that result and restarts the loop.
 */
#include "message_lane.hpp"

#include <memory>
#include <utility>

namespace plumea::shell {

MessageLane::MessageLane(std::size_t large_bytes, Runner off_main, Runner to_main)
    : m_large_bytes(large_bytes), m_off_main(std::move(off_main)), m_to_main(std::move(to_main)) {}

void MessageLane::take(std::string text, Deliver deliver) {
  m_waiting.push_back(Entry{std::move(text), std::move(deliver), std::nullopt});
  if (!m_decoding) pump();
}

void MessageLane::pump() {
  while (!m_waiting.empty()) {
    Entry& head = m_waiting.front();
    if (!head.decoded) {
      if (head.text.size() >= m_large_bytes) {
        decode_off_main(head);
        return;
      }
      head.decoded = plumea_lib::bridge::decode_message(head.text);
    }
    // Out of the queue before it runs: a delivery may take new texts.
    Entry ready = std::move(head);
    m_waiting.pop_front();
    ready.deliver(std::move(*ready.decoded));
  }
}

void MessageLane::decode_off_main(Entry& entry) {
  m_decoding = true;
  auto text = std::make_shared<std::string>(std::move(entry.text));
  m_off_main([this, text] {
    auto decoded = std::make_shared<DecodedMessage>(plumea_lib::bridge::decode_message(*text));
    // m_waiting and m_decoding have no lock, so the worker leaves both alone and this step, back
    // on the main thread, updates them.
    m_to_main([this, decoded] {
      m_decoding = false;
      m_waiting.front().decoded = std::move(*decoded);
      pump();
    });
  });
}

}  // namespace plumea::shell
