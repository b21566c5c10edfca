/*
 * Builds camelCase JSON objects from the text and image reply records. The form of a text reply
 * nests those of its tool calls and token counts.
 */
#include "results.hpp"

namespace plumea_lib::openai::client {

namespace {
// An absent id becomes null, so its key stays in the object.
Json optional_text(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }
}  // namespace

Json to_json(const ToolCall& call) {
  return Json{{"callId", call.call_id}, {"name", call.name}, {"arguments", call.arguments}};
}

Json to_json(const Usage& usage) {
  return Json{{"inputTokens", usage.input_tokens},
              {"outputTokens", usage.output_tokens},
              {"totalTokens", usage.total_tokens}};
}

Json to_json(const TextResult& result) {
  // Created as an array so that a reply without tool calls gives []; a default-built Json would
  // give null.
  Json calls = Json::array();
  for (const auto& call : result.tool_calls) calls.push_back(to_json(call));
  return Json{{"text", result.text},
              {"toolCalls", std::move(calls)},
              {"model", result.model},
              {"responseId", optional_text(result.response_id)},
              {"usage", to_json(result.usage)},
              {"cancelled", result.cancelled}};
}

Json to_json(const ImageResult& result) {
  return Json{{"base64", result.base64},
              {"mimeType", result.mime_type},
              {"model", result.model},
              {"requestId", optional_text(result.request_id)}};
}

}  // namespace plumea_lib::openai::client
