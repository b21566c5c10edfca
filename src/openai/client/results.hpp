#pragma once
// The reply records of the text and image commands and their JSON form.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/app_handle.hpp"

namespace plumea_lib::openai::client {

struct ToolCall {
  std::string call_id;
  std::string name;
  std::string arguments;  // the JSON text as the model sent it, "{}" when it sent none
  bool operator==(const ToolCall&) const = default;
};

struct Usage {
  std::uint64_t input_tokens = 0;
  std::uint64_t output_tokens = 0;
  std::uint64_t total_tokens = 0;
  bool operator==(const Usage&) const = default;
};

struct TextResult {
  std::string text;
  std::vector<ToolCall> tool_calls;
  std::string model;
  std::optional<std::string> response_id;
  Usage usage;
  bool cancelled = false;
};

struct ImageResult {
  std::string base64;
  std::string mime_type;
  std::string model;
  std::optional<std::string> request_id;
};

Json to_json(const ToolCall& call);
Json to_json(const Usage& usage);
Json to_json(const TextResult& result);
Json to_json(const ImageResult& result);

}  // namespace plumea_lib::openai::client
