/*
 * Builds the error records and turns an unsuccessful HTTP answer into one. from_response reads the
 * message, code and type from the body, picks a kind by keywords in the code or type and then by
 * status, and uses the service's own message or else a fixed sentence. A body that is not the
 * expected JSON only leaves those texts empty, so the status still gives a usable record.
 */
#include "errors.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

namespace plumea_lib::openai {

// These names differ from the enumerators where two words meet, as in "rateLimit". A new kind
// needs a case here and usually one in fixed_text, whose default speaks of a server error.
std::string_view kind_name(OpenAiErrorKind kind) {
  switch (kind) {
    case OpenAiErrorKind::authentication: return "authentication";
    case OpenAiErrorKind::access: return "access";
    case OpenAiErrorKind::verification: return "verification";
    case OpenAiErrorKind::model: return "model";
    case OpenAiErrorKind::rate_limit: return "rateLimit";
    case OpenAiErrorKind::billing: return "billing";
    case OpenAiErrorKind::content_policy: return "contentPolicy";
    case OpenAiErrorKind::request: return "request";
    case OpenAiErrorKind::provider: return "provider";
    case OpenAiErrorKind::network: return "network";
    case OpenAiErrorKind::local: return "local";
  }
  // Reached only by a value outside the enumerators.
  return "local";
}

OpenAiError OpenAiError::local(std::string message) {
  return OpenAiError{OpenAiErrorKind::local, std::move(message), std::nullopt, std::nullopt};
}

OpenAiError OpenAiError::provider(std::string message, std::optional<std::string> request_id) {
  // The status stays empty: the stream session uses this for errors reported inside an answer
  // whose HTTP status was a success.
  return OpenAiError{OpenAiErrorKind::provider, std::move(message), std::move(request_id), std::nullopt};
}

Json OpenAiError::to_json() const {
  Json out = Json::object();
  out["kind"] = std::string(kind_name(kind));
  out["message"] = message;
  // An absent id or status is written as null, so all four keys are present in each record.
  out["requestId"] = request_id ? Json(*request_id) : Json(nullptr);
  out["status"] = status ? Json(*status) : Json(nullptr);
  return out;
}

namespace {

struct ErrorTexts {
  std::optional<std::string> message, code, type;
};

// A member counts only when it is a string with at least one character.
std::optional<std::string> non_empty_string(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  auto text = it->get<std::string>();
  if (text.empty()) return std::nullopt;
  return text;
}

// Expects {"error": {...}} and gives three empty texts for any other shape, such as an empty body
// or an HTML page. Parsing without exceptions marks bad input as discarded instead of throwing.
ErrorTexts read_error_texts(std::string_view body) {
  const Json parsed = Json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded() || !parsed.is_object()) return {};
  auto error = parsed.find("error");
  if (error == parsed.end() || !error->is_object()) return {};
  return {non_empty_string(*error, "message"), non_empty_string(*error, "code"), non_empty_string(*error, "type")};
}

// Every keyword is ASCII, and no non-ASCII character lower-cases into one that could
// complete a keyword, so ASCII lower-casing gives the same matches as full Unicode
// lower-casing.
std::string lower_ascii(std::string text) {
  // Read as unsigned, the bytes of multi-byte characters lie above 'Z' and pass through unchanged.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : static_cast<char>(c); });
  return text;
}

bool contains_any(std::string_view key, std::initializer_list<std::string_view> words) {
  return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return key.find(w) != key.npos; });
}

// Expects a lower-cased key and matches parts of it. The keywords come before the status because
// they say more: a 429 with "insufficient_quota" is billing, not rate_limit. Their order matters
// too, as the first group that matches wins.
OpenAiErrorKind classify(std::string_view key, std::uint16_t status) {
  if (contains_any(key, {"verification", "must_be_verified"})) return OpenAiErrorKind::verification;
  if (contains_any(key, {"insufficient_quota", "billing"})) return OpenAiErrorKind::billing;
  if (contains_any(key, {"content_policy", "moderation", "safety"})) return OpenAiErrorKind::content_policy;
  if (contains_any(key, {"model_not_found"})) return OpenAiErrorKind::model;
  switch (status) {
    case 401: return OpenAiErrorKind::authentication;
    case 403: return OpenAiErrorKind::access;
    case 404: return OpenAiErrorKind::model;
    case 429: return OpenAiErrorKind::rate_limit;
    default: break;
  }
  // Other 4xx statuses, such as 400, count as a faulty request; whatever remains, such as 500,
  // counts as the provider's failure.
  return status >= 400 && status <= 499 ? OpenAiErrorKind::request : OpenAiErrorKind::provider;
}

std::string fixed_text(OpenAiErrorKind kind, std::uint16_t status) {
  switch (kind) {
    case OpenAiErrorKind::authentication:
      return "OpenAI rejected the saved API key. Replace it in Settings, under AI & Data.";
    case OpenAiErrorKind::access: return "This API project is not allowed to use that model or endpoint.";
    case OpenAiErrorKind::verification:
      return "This organization needs verification before it can use GPT Image models. Verify it in the OpenAI "
             "console, then try again.";
    case OpenAiErrorKind::model:
      return "OpenAI does not recognize that model for this project. Choose a different model in Settings.";
    case OpenAiErrorKind::rate_limit: return "OpenAI is rate limiting this project. Wait a moment and try again.";
    case OpenAiErrorKind::billing: return "This OpenAI project is out of credit. Check billing in the OpenAI console.";
    case OpenAiErrorKind::content_policy: return "OpenAI refused this request on content grounds.";
    case OpenAiErrorKind::request: return fmt::format("OpenAI returned an unexpected response ({}).", status);
    // Of the kinds classify can return, only provider ends up here.
    default: return fmt::format("OpenAI returned a server error ({}). Try again shortly.", status);
  }
}

}  // namespace

OpenAiError from_response(std::uint16_t status, std::optional<std::string> request_id, std::string_view body) {
  auto texts = read_error_texts(body);
  // The type is read only when there is no usable code; a code without a known keyword does not
  // fall back to it. With status 429 and {"error": {"code": null, "type": "insufficient_quota"}},
  // the null code is skipped, the type gives billing, and the missing message is replaced by the
  // fixed billing text.
  const std::string key = lower_ascii(texts.code ? *texts.code : texts.type.value_or(""));
  const auto kind = classify(key, status);
  std::string message = texts.message ? std::move(*texts.message) : fixed_text(kind, status);
  return OpenAiError{kind, std::move(message), std::move(request_id), status};
}

}  // namespace plumea_lib::openai
