#pragma once
// The one failure record of the asynchronous AI commands. A failing command rejects
// with `to_json()`: kind, message, requestId, status. Records are plain values that
// move freely between worker threads.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lib/app_handle.hpp"

namespace plumea_lib::openai {

enum class OpenAiErrorKind {
  authentication,
  access,
  verification,
  model,
  rate_limit,
  billing,
  content_policy,
  request,
  provider,
  network,
  local,
};

// The kind's name in the JSON form ("rateLimit", "contentPolicy", ...).
std::string_view kind_name(OpenAiErrorKind kind);

struct OpenAiError {
  OpenAiErrorKind kind;
  std::string message;
  std::optional<std::string> request_id;
  std::optional<std::uint16_t> status;

  static OpenAiError local(std::string message);
  static OpenAiError provider(std::string message, std::optional<std::string> request_id);

  Json to_json() const;
  bool operator==(const OpenAiError&) const = default;
};

// Classifies an answer whose status lies outside 200 to 299 from its error body
// (`error.code`, else `error.type`, then the status). Never fails.
OpenAiError from_response(std::uint16_t status, std::optional<std::string> request_id, std::string_view body);

}  // namespace plumea_lib::openai
