#pragma once
// Readers of a parsed Responses API object. They never fail: anything of the wrong
// shape simply contributes nothing.

#include <optional>
#include <string>
#include <vector>

#include "lib/result.hpp"
#include "results.hpp"

namespace plumea_lib::openai::client::parse {

// The text of every "output_text" part of every "message" item, joined as is.
std::string collect_text(const Json& reply);
// The first "refusal" part's text; nothing when that part's refusal is not a string.
std::optional<std::string> collect_refusal(const Json& reply);
// The "function_call" items that have a string call_id and name.
std::vector<ToolCall> collect_tool_calls(const Json& reply);
Usage collect_usage(const Json& reply);

// The `reason` of `incomplete_details` when it is a string, else "no reason given".
std::string incomplete_reason(const Json& reply);
// The top-level `id` when it is a string.
std::optional<std::string> response_id(const Json& reply);

// One JSON value with nothing but white space around it, or the reader's description.
Result<Json> parse_json(std::string_view text);

}  // namespace plumea_lib::openai::client::parse
