/*
 * Builds the request bodies for text and images, sends them and turns the answers into results or
 * OpenAiErrors. generate_text and generate_image take the same path: body, send_and_read, status
 * check, parse_reply, extraction. The status is checked before parsing, so an error answer need
 * not be valid JSON to be classified. test_key runs the client with a sink of its own, because the
 * status alone can settle its question.
 */
#include "requests.hpp"

#include <fmt/format.h>

#include "http.hpp"
#include "openai/base64.hpp"
#include "openai/unicode.hpp"
#include "parse.hpp"

namespace plumea_lib::openai::client {

namespace {

// Redirects are not followed by the client, so a 3xx answer counts as unsuccessful here.
bool is_success(long status) { return status >= 200 && status <= 299; }

// A sink that decides on the head alone and never reads the body of a success.
class StatusOnlySink final : public AnswerSink {
 public:
  bool on_head(const Head& head) override {
    m_head = head;
    // False ends the transfer at the head, so a success comes back from run() as stopped, not
    // completed. For other statuses the body is wanted, since it helps to classify the error.
    return !is_success(head.status);
  }
  bool on_piece(std::string_view bytes) override {
    m_body.append(bytes);
    return true;
  }
  std::optional<Head> m_head;
  std::string m_body;
};

// An unsuccessful answer classified from its headers and whole body.
OpenAiError refused(const Head& head, std::string_view body) {
  return from_response(static_cast<std::uint16_t>(head.status), request_id(head.headers), decode_utf8_lossy(body));
}

struct WholeAnswer {
  long status;
  std::optional<std::string> request_id;
  std::string body;  // decoded, invalid sequences replaced
};

// Sends the request and reads the whole answer; every transport failure, also one while
// reading the body, becomes a "network" record.
Result<WholeAnswer, OpenAiError> send_and_read(const Request& request) {
  PLUMEA_TRY(client, http_client());
  auto answer = client.fetch(request);
  // The head kept in the failure is not used: a 500 whose body breaks off is a "network" error
  // here, while test_key judges it by its status.
  if (!answer) return fail(network_error(std::move(answer.error().failure)));
  return WholeAnswer{answer->head.status, request_id(answer->head.headers), decode_utf8_lossy(answer->body)};
}

Result<Json, OpenAiError> parse_reply(const std::string& body) {
  auto parsed = parse::parse_json(body);
  if (!parsed) return fail(OpenAiError::local(fmt::format("Unable to read the OpenAI response: {}", parsed.error())));
  return std::move(*parsed);
}

// A missing or unknown format counts as PNG. The comparison is case-sensitive.
std::string mime_type_of(const Json& reply) {
  if (reply.is_object()) {
    auto it = reply.find("output_format");
    if (it != reply.end() && it->is_string()) {
      const auto& format = it->get_ref<const std::string&>();
      if (format == "jpeg" || format == "jpg") return "image/jpeg";
      if (format == "webp") return "image/webp";
    }
  }
  return "image/png";
}

// The first image's `b64_json` text.
std::optional<std::string> first_image(const Json& reply) {
  if (!reply.is_object()) return std::nullopt;
  auto data = reply.find("data");
  // The test for an empty array must stand before [0], which is undefined on an empty constant
  // array.
  if (data == reply.end() || !data->is_array() || data->empty() || !(*data)[0].is_object()) return std::nullopt;
  auto b64 = (*data)[0].find("b64_json");
  if (b64 == (*data)[0].end() || !b64->is_string()) return std::nullopt;
  return b64->get<std::string>();
}

}  // namespace

// Optional keys are left out rather than sent as null: blank instructions, an unset token limit,
// an empty tool list, and "stream" when it is false.
Json responses_body(const TextRequest& request, bool stream) {
  Json body = Json::object();
  body["input"] = request.input;
  if (request.instructions && !is_blank(*request.instructions)) body["instructions"] = *request.instructions;
  if (request.max_output_tokens) body["max_output_tokens"] = *request.max_output_tokens;
  body["model"] = request.model;
  body["store"] = false;
  if (stream) body["stream"] = true;
  if (request.tools.is_array() && !request.tools.empty()) body["tools"] = request.tools;
  return body;
}

Result<TextResult, OpenAiError> result_from_reply(const Json& reply, const std::string& model,
                                                  const std::optional<std::string>& request_id) {
  // Comes before the text is read, so a reply holding both text and a refusal fails.
  if (auto refusal = parse::collect_refusal(reply)) {
    return fail(OpenAiError{OpenAiErrorKind::content_policy, std::move(*refusal), request_id, std::nullopt});
  }
  TextResult result;
  result.text = parse::collect_text(reply);
  result.tool_calls = parse::collect_tool_calls(reply);
  // Blank text is accepted when there is a tool call. With neither, the message carries the
  // reply's reason, for example "OpenAI returned no text (max_output_tokens)."
  if (is_blank(result.text) && result.tool_calls.empty()) {
    return fail(OpenAiError::local(fmt::format("OpenAI returned no text ({}).", parse::incomplete_reason(reply))));
  }
  // The model as requested, not the name the reply may give.
  result.model = model;
  result.response_id = parse::response_id(reply);
  result.usage = parse::collect_usage(reply);
  result.cancelled = false;
  return result;
}

Result<void, OpenAiError> test_key(std::string_view api_key) {
  PLUMEA_TRY(client, http_client());
  StatusOnlySink sink;
  auto outcome = client.run(Request{"GET", "/v1/models", api_key, std::nullopt}, sink);
  // The head is judged before outcome.end, because a success ends as stopped. Without a head, a
  // transfer ended by the global stop has no failure either and becomes "no answer".
  if (!sink.m_head) {
    return fail(network_error(outcome.failure.value_or(TransportFailure{TransportFailure::Phase::other, "no answer"})));
  }
  if (is_success(sink.m_head->status)) return {};
  // A body that breaks off counts as empty: the status alone then decides.
  const std::string_view body = outcome.end == TransferEnd::completed ? std::string_view(sink.m_body) : "";
  return fail(refused(*sink.m_head, body));
}

Result<TextResult, OpenAiError> generate_text(std::string_view api_key, const TextRequest& request) {
  PLUMEA_TRY(answer, send_and_read(Request{"POST", "/v1/responses", api_key, responses_body(request, false).dump()}));
  if (!is_success(answer.status)) {
    // send_and_read has already decoded the body, so it goes straight to from_response; refused()
    // would decode it a second time.
    return fail(from_response(static_cast<std::uint16_t>(answer.status), answer.request_id, answer.body));
  }
  PLUMEA_TRY(reply, parse_reply(answer.body));
  return result_from_reply(reply, request.model, answer.request_id);
}

Json images_body(const ImageRequest& request) {
  Json body = Json::object();
  body["model"] = request.model;
  // One image is requested, which matches first_image reading only the first element.
  body["n"] = 1;
  body["prompt"] = request.prompt;
  if (request.quality && !is_blank(*request.quality)) body["quality"] = *request.quality;
  if (request.size && !is_blank(*request.size)) body["size"] = *request.size;
  return body;
}

Result<ImageResult, OpenAiError> generate_image(std::string_view api_key, const ImageRequest& request) {
  PLUMEA_TRY(answer, send_and_read(Request{"POST", "/v1/images/generations", api_key, images_body(request).dump()}));
  if (!is_success(answer.status)) {
    return fail(from_response(static_cast<std::uint16_t>(answer.status), answer.request_id, answer.body));
  }
  PLUMEA_TRY(reply, parse_reply(answer.body));
  auto image = first_image(reply);
  if (!image) return fail(OpenAiError::local("OpenAI returned no image data."));
  // Decoded only to check it; the result keeps the base64 text and the decoded bytes are dropped.
  if (!base64_decode(*image)) return fail(OpenAiError::local("OpenAI returned image data that could not be decoded."));
  return ImageResult{std::move(*image), mime_type_of(reply), request.model, answer.request_id};
}

}  // namespace plumea_lib::openai::client
