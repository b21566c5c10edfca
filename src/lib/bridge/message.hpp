#pragma once
// Decoding one call message from the page: {"id": …, "name": "…", "args": …}. Every
// message gets an answer: one that cannot be read still yields the refusal to send and
// the call's id whenever the id could be read.

#include <string>
#include <string_view>

#include "args.hpp"

namespace plumea_lib::bridge {

struct CallMessage {
  Json id;
  std::string name;
  Json args;  // an empty object when the message has none
};

struct UnreadableMessage {
  Json id;  // null when even the id could not be read
  std::string refusal;
};

tl::expected<CallMessage, UnreadableMessage> decode_message(std::string_view text);

}  // namespace plumea_lib::bridge
