/*
 * Wraps finished JSON text in a binary Json value with a subtype of its own, and unwraps it when a
 * reply is written or inspected.
 */
#include "encoded_json.hpp"

namespace plumea_lib::bridge {

namespace {

// Marks the byte string as JSON text written by a command.
constexpr std::uint64_t encoded_subtype = 0x4A;

// The view points into the bytes of value, so it must not outlive it.
std::string_view text_of(const Json& value) {
  const auto& bytes = value.get_binary();
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

Json encoded_json(std::string_view text) {
  return Json::binary(Json::binary_t::container_type(text.begin(), text.end()), encoded_subtype);
}

bool is_encoded_json(const Json& value) {
  return value.is_binary() && value.get_binary().has_subtype() && value.get_binary().subtype() == encoded_subtype;
}

void append_json(std::string& out, const Json& value) {
  if (is_encoded_json(value)) {
    out += text_of(value);
    return;
  }
  // Without the replace handler, dump would throw on a string holding invalid UTF-8.
  out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Json::parse throws if the wrapped text is not valid JSON.
Json decoded_json(const Json& value) { return is_encoded_json(value) ? Json::parse(text_of(value)) : value; }

}  // namespace plumea_lib::bridge
