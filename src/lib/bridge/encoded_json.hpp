#pragma once
// A reply value that its command has already written as JSON text, so a large reply
// (thousands of records) is encoded once, straight to text, instead of being built as a
// JSON tree first and written from that. It travels inside the ordinary reply value as a
// tagged byte string; the bridge writes its text unchanged.

#include <string>
#include <string_view>

#include "../app_handle.hpp"

namespace plumea_lib::bridge {

// `text` must be one complete, valid JSON value.
Json encoded_json(std::string_view text);
bool is_encoded_json(const Json& value);

// Appends `value` as JSON text: an encoded value as its own text, anything else written
// compactly with invalid UTF-8 replaced.
void append_json(std::string& out, const Json& value);

// The plain JSON value, for callers that look inside a reply (tests, diagnostics).
Json decoded_json(const Json& value);

}  // namespace plumea_lib::bridge
