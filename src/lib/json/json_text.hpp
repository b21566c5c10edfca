#pragma once
// Writing JSON text straight into a buffer, for replies too large to build as a tree first.

#include <string>
#include <string_view>

namespace plumea_lib::json {

// Appends `text` (UTF-8) as a JSON string: only the escapes JSON requires, everything else,
// UTF-8 included, copied unchanged. The caller makes sure `text` is valid UTF-8.
void append_string(std::string& out, std::string_view text);

}  // namespace plumea_lib::json
