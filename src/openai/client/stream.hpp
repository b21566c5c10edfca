#pragma once
// Streamed text: the request with `stream` true, the reader of its server-sent events,
// and the process-wide registry of cancelled stream ids.
//
// Stopping: `cancel(id)` marks the id; a running stream with that id sees the mark
// before it handles the next piece of the answer and also while it waits for one (the
// transfer polls it), then ends with the text received so far and `cancelled` true.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "lib/app_handle.hpp"
#include "lib/result.hpp"
#include "openai/errors.hpp"
#include "openai/unicode.hpp"
#include "requests.hpp"
#include "results.hpp"

namespace plumea_lib::openai::client::stream {

// The registry. Ids compare byte for byte; each call holds the lock for one step only.
void cancel(std::string_view stream_id);
void forget(std::string_view stream_id);
bool is_cancelled(std::string_view stream_id);

// The payload of one event: the first usable "data:" line's JSON value.
std::optional<Json> parse_event(std::string_view event);

// The result built from a "response.completed" or "response.incomplete" event's
// response, with the rules of a whole reply.
Result<TextResult, OpenAiError> result_from_final(const Json& final_response, const std::string& model,
                                                  const std::optional<std::string>& request_id);

// Splits decoded body text into events, each ended by two consecutive line feeds.
class EventSplitter {
 public:
  void feed(std::string_view bytes) { m_buffer += m_decoder.feed(bytes); }
  std::optional<std::string> next_event();

 private:
  Utf8StreamDecoder m_decoder;
  std::string m_buffer;
  std::size_t m_search_from = 0;
};

// What a stream has gathered from the events of a successful answer.
class StreamSession {
 public:
  using DeltaSink = std::function<void(const std::string& delta)>;
  StreamSession(std::string model, std::optional<std::string> request_id, DeltaSink on_delta)
      : m_model(std::move(model)), m_request_id(std::move(request_id)), m_on_delta(std::move(on_delta)) {}

  // Handles one piece of the body: every complete event in order. An "error" or
  // "response.failed" event ends the stream with its failure.
  Result<void, OpenAiError> feed(std::string_view bytes);

  // The reply once the body has ended.
  Result<TextResult, OpenAiError> finish() const;
  // The reply of a stream the user stopped.
  TextResult cancelled() const;

  const std::string& accumulated() const { return m_accumulated; }

 private:
  Result<void, OpenAiError> handle(const Json& payload);

  std::string m_model;
  std::optional<std::string> m_request_id;
  DeltaSink m_on_delta;
  EventSplitter m_events;
  std::string m_accumulated;
  std::optional<Json> m_final;
};

// The whole streamed request; deltas go to `channel` as {"text": delta}.
Result<TextResult, OpenAiError> generate_text_streaming(std::string_view api_key, const TextRequest& request,
                                                        const std::string& stream_id,
                                                        const std::shared_ptr<Channel>& channel);

}  // namespace plumea_lib::openai::client::stream
