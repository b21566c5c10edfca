/*
 * Reads text, refusals, tool calls, token counts and ids out of a parsed reply by walking its
 * output items and their content parts. Lookups go through member(), which gives null for a
 * missing key or a value that is not an object, so callers test a pointer instead of catching
 * exceptions. The helpers' pointers lead into the caller's Json, while the public functions return
 * copies. Only parse_json handles exceptions, and it turns them into a failed Result.
 */
#include "parse.hpp"

namespace plumea_lib::openai::client::parse {

namespace {

const Json* member(const Json& value, const char* key) {
  if (!value.is_object()) return nullptr;
  auto it = value.find(key);
  return it == value.end() ? nullptr : &*it;
}

const Json* string_member(const Json& value, const char* key) {
  const Json* found = member(value, key);
  return found && found->is_string() ? found : nullptr;
}

bool has_type(const Json& value, const char* type) {
  const Json* found = string_member(value, "type");
  return found && found->get_ref<const std::string&>() == type;
}

const Json* output_items(const Json& reply) {
  const Json* output = member(reply, "output");
  return output && output->is_array() ? output : nullptr;
}

const Json* content_parts(const Json& item) {
  const Json* content = member(item, "content");
  return content && content->is_array() ? content : nullptr;
}

// Anything but an integer counts as 0, even 12.0, and so does a negative number. The unsigned case
// comes first because values above the signed 64-bit maximum would not survive the int64 path.
std::uint64_t count(const Json& usage, const char* key) {
  const Json* value = member(usage, key);
  if (!value || !value->is_number_integer()) return 0;
  if (value->is_number_unsigned()) return value->get<std::uint64_t>();
  const auto n = value->get<std::int64_t>();
  return n < 0 ? 0 : static_cast<std::uint64_t>(n);
}

}  // namespace

std::string collect_text(const Json& reply) {
  std::string text;
  const Json* items = output_items(reply);
  if (!items) return text;
  for (const auto& item : *items) {
    if (!has_type(item, "message")) continue;
    const Json* parts = content_parts(item);
    if (!parts) continue;
    for (const auto& part : *parts) {
      const Json* piece = string_member(part, "text");
      if (has_type(part, "output_text") && piece) text += piece->get_ref<const std::string&>();
    }
  }
  return text;
}

std::optional<std::string> collect_refusal(const Json& reply) {
  const Json* items = output_items(reply);
  if (!items) return std::nullopt;
  for (const auto& item : *items) {
    // The item's type is not checked here, unlike in collect_text: a refusal counts in whatever
    // item has a content array.
    const Json* parts = content_parts(item);
    if (!parts) continue;
    for (const auto& part : *parts) {
      if (!has_type(part, "refusal")) continue;
      const Json* refusal = string_member(part, "refusal");
      if (!refusal) return std::nullopt;
      return refusal->get<std::string>();
    }
  }
  return std::nullopt;
}

std::vector<ToolCall> collect_tool_calls(const Json& reply) {
  std::vector<ToolCall> calls;
  const Json* items = output_items(reply);
  if (!items) return calls;
  for (const auto& item : *items) {
    if (!has_type(item, "function_call")) continue;
    const Json* call_id = string_member(item, "call_id");
    const Json* name = string_member(item, "name");
    if (!call_id || !name) continue;
    const Json* arguments = string_member(item, "arguments");
    // Arguments stay unparsed text. When missing or not a string they become "{}", so the caller
    // still gets an empty JSON object.
    calls.push_back(ToolCall{call_id->get<std::string>(), name->get<std::string>(),
                             arguments ? arguments->get<std::string>() : std::string("{}")});
  }
  return calls;
}

Usage collect_usage(const Json& reply) {
  const Json* usage = member(reply, "usage");
  if (!usage) return {};
  // The total is taken from the reply, not added up: with 10 input and 5 output tokens but no
  // total_tokens it is 0.
  return Usage{count(*usage, "input_tokens"), count(*usage, "output_tokens"), count(*usage, "total_tokens")};
}

std::string incomplete_reason(const Json& reply) {
  const Json* details = member(reply, "incomplete_details");
  const Json* reason = details ? string_member(*details, "reason") : nullptr;
  return reason ? reason->get<std::string>() : std::string("no reason given");
}

std::optional<std::string> response_id(const Json& reply) {
  const Json* id = string_member(reply, "id");
  if (!id) return std::nullopt;
  return id->get<std::string>();
}

Result<Json> parse_json(std::string_view text) {
  try {
    // Throws on malformed text and on anything after the value, so "{} x" fails.
    return Json::parse(text);
  } catch (const Json::exception& error) {
    return fail(std::string(error.what()));
  }
}

}  // namespace plumea_lib::openai::client::parse
