#pragma once
// The requests of the asynchronous AI commands. Each takes the revealed key, which
// goes nowhere but into the authorization header, builds its own client and answers
// a result or an OpenAiError.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lib/result.hpp"
#include "openai/errors.hpp"
#include "results.hpp"

namespace plumea_lib::openai::client {

// One turn of a conversation, already checked: `model` trimmed and allowed, `input` a
// non-empty array of objects, `tools` an array (empty when the page sent none).
struct TextRequest {
  std::string model;
  Json input;
  std::optional<std::string> instructions;
  Json tools = Json::array();
  std::optional<std::uint32_t> max_output_tokens;
};

// The Responses request body. Its keys come out in ascending byte order.
Json responses_body(const TextRequest& request, bool stream);

// The text result of a whole reply (or a stream's final response): a refusal fails with
// "contentPolicy", a reply with neither text nor a function call with "local".
Result<TextResult, OpenAiError> result_from_reply(const Json& reply, const std::string& model,
                                                  const std::optional<std::string>& request_id);

Result<void, OpenAiError> test_key(std::string_view api_key);
Result<TextResult, OpenAiError> generate_text(std::string_view api_key, const TextRequest& request);

struct ImageRequest {
  std::string model;   // trimmed and allowed
  std::string prompt;  // trimmed, not empty
  std::optional<std::string> size;
  std::optional<std::string> quality;
};

Json images_body(const ImageRequest& request);
Result<ImageResult, OpenAiError> generate_image(std::string_view api_key, const ImageRequest& request);

}  // namespace plumea_lib::openai::client
