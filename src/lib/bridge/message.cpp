/*
 * Turns the text of one page message into a call, or into a refusal that keeps whatever id could
 * be recovered. The bounded parser does the reading. If it fails, its salvaged id and name and the
 * place of the failure shape the refusal; if it succeeds, the members are moved out of the parsed
 * object.
 */
#include "message.hpp"

#include <fmt/format.h>

#include "lib/json/bounded_parse.hpp"

namespace plumea_lib::bridge {

namespace {

constexpr std::string_view not_a_call = "bridge messages must be a JSON object with a command name";

// The argument the failure lies in: the member of `args` when there is one, else the
// top-level member itself.
std::string failing_key(const json::ParseFailure& failure) {
  // A failure under args.title yields "title", one under a top-level "id" yields "id", and one
  // outside any member falls back to "args".
  if (failure.top_key == "args" && failure.second_key) return *failure.second_key;
  return failure.top_key.value_or("args");
}

std::string unreadable_refusal(const json::Salvage& salvage, const json::ParseFailure& failure) {
  if (salvage.name) return argument_refusal(*salvage.name, failing_key(failure), failure.reason);
  if (!salvage.id.is_null()) {
    return fmt::format("invalid args for call {}: {}", salvage.id.dump(-1, ' ', false, Json::error_handler_t::replace),
                       failure.reason);
  }
  return fmt::format("invalid args: the bridge message could not be read: {}", failure.reason);
}

}  // namespace

tl::expected<CallMessage, UnreadableMessage> decode_message(std::string_view text) {
  auto parsed = json::parse_bounded(text);
  if (!parsed.value) {
    return tl::unexpected(UnreadableMessage{parsed.salvage.id, unreadable_refusal(parsed.salvage, parsed.value.error())});
  }
  Json& message = *parsed.value;
  if (!message.is_object()) return tl::unexpected(UnreadableMessage{Json(), std::string(not_a_call)});
  auto id = message.find("id");
  // Taken before the name is checked, so a message with a bad name is still refused under its own
  // id.
  Json call_id = id != message.end() ? std::move(*id) : Json();
  auto name = message.find("name");
  if (name == message.end() || !name->is_string()) {
    return tl::unexpected(UnreadableMessage{std::move(call_id), std::string(not_a_call)});
  }
  auto args = message.find("args");
  // Only an absent member becomes an empty object; an explicit null or a value of another type is
  // passed on as it is.
  return CallMessage{std::move(call_id), name->get<std::string>(),
                     args != message.end() ? std::move(*args) : Json::object()};
}

}  // namespace plumea_lib::bridge
