/*
 * Runs a text request whose answer arrives as server-sent events and lets another thread stop it
 * by stream id. The transfer hands the head and then the body pieces to a StreamSink. After a 2xx
 * head the sink feeds a StreamSession, which splits the events, gathers the text and passes each
 * delta back for the channel; after another head it collects the body for classification.
 * Cancelling only sets a mark in a mutex-guarded set, which the sink polls. Once the transfer is
 * over, generate_text_streaming picks the result from what the sink recorded.
 */
#include "stream.hpp"

#include <mutex>
#include <set>

#include <fmt/format.h>

#include "http.hpp"
#include "parse.hpp"

namespace plumea_lib::openai::client::stream {

namespace {

// A mark stays in ids until forget removes it, whether or not a stream with that id is running.
// The transparent less<> lets find take a string_view without building a string.
struct Registry {
  std::mutex lock;
  std::set<std::string, std::less<>> ids;
};

Registry& cancelled_streams() {
  // A function-local static is built once, on first use, even when threads race, so all callers
  // lock the same mutex.
  static Registry registry;
  return registry;
}

bool is_success(long status) { return status >= 200 && status <= 299; }

std::string_view trim_line_end(std::string_view line) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

}  // namespace

void cancel(std::string_view stream_id) {
  auto& registry = cancelled_streams();
  std::lock_guard guard(registry.lock);
  registry.ids.emplace(stream_id);
}

void forget(std::string_view stream_id) {
  auto& registry = cancelled_streams();
  std::lock_guard guard(registry.lock);
  if (auto it = registry.ids.find(stream_id); it != registry.ids.end()) registry.ids.erase(it);
}

bool is_cancelled(std::string_view stream_id) {
  auto& registry = cancelled_streams();
  std::lock_guard guard(registry.lock);
  return registry.ids.find(stream_id) != registry.ids.end();
}

// Walks the lines and passes over other fields, empty values and "[DONE]". Given the lines "event:
// x" and "data: {"a":1}", the second supplies the result. The first data line with a value
// decides: if that is not valid JSON, the event yields nothing.
std::optional<Json> parse_event(std::string_view event) {
  while (true) {
    const auto end = event.find('\n');
    // A carriage return goes with the line feed after it; the last line keeps its own.
    const std::string_view line = end == event.npos ? event : trim_line_end(event.substr(0, end));
    if (line.starts_with("data:")) {
      const auto value = trim(line.substr(5));
      if (!value.empty() && value != "[DONE]") {
        Json payload = Json::parse(value, nullptr, /*allow_exceptions=*/false);
        if (payload.is_discarded()) return std::nullopt;
        return payload;
      }
    }
    if (end == event.npos) return std::nullopt;
    event.remove_prefix(end + 1);
  }
}

Result<TextResult, OpenAiError> result_from_final(const Json& final_response, const std::string& model,
                                                  const std::optional<std::string>& request_id) {
  return result_from_reply(final_response, model, request_id);
}

// Takes one event off the front of the buffer, without its two line feeds. Suppose "data: 1" and
// one line feed are buffered, 8 characters: the search fails and will resume at 7. When the second
// line feed arrives, the pair is found at 7 and 9 characters are erased.
std::optional<std::string> EventSplitter::next_event() {
  const auto end = m_buffer.find("\n\n", m_search_from);
  if (end == std::string::npos) {
    // Resume the search one character back: a pair may straddle two pieces.
    m_search_from = m_buffer.empty() ? 0 : m_buffer.size() - 1;
    return std::nullopt;
  }
  std::string event = m_buffer.substr(0, end);
  m_buffer.erase(0, end + 2);
  // The rest of the buffer has not been searched yet and may already hold another whole event.
  m_search_from = 0;
  return event;
}

// A piece may end inside an event, whose start then waits in the splitter for the next call, or
// may complete several events at once. A failure leaves the loop before later events are looked
// at.
Result<void, OpenAiError> StreamSession::feed(std::string_view bytes) {
  m_events.feed(bytes);
  while (auto event = m_events.next_event()) {
    auto payload = parse_event(*event);
    if (!payload) continue;
    PLUMEA_TRY_VOID(handle(*payload));
  }
  return {};
}

Result<void, OpenAiError> StreamSession::handle(const Json& payload) {
  // Payloads that are not objects, have no string "type" or have a type not handled below are
  // ignored without failing the stream.
  if (!payload.is_object()) return {};
  auto type_it = payload.find("type");
  if (type_it == payload.end() || !type_it->is_string()) return {};
  const auto& type = type_it->get_ref<const std::string&>();

  if (type == "response.output_text.delta") {
    auto delta = payload.find("delta");
    if (delta == payload.end() || !delta->is_string()) return {};
    const auto& text = delta->get_ref<const std::string&>();
    // Gathered before it is passed on, so finish and cancelled have the text whatever the callback
    // does with it.
    m_accumulated += text;
    if (m_on_delta) m_on_delta(text);
  } else if (type == "response.completed" || type == "response.incomplete") {
    auto response = payload.find("response");
    // A missing response is stored as JSON null, which still counts as a value in m_final, so
    // finish goes by the final event and not by the gathered text.
    m_final = response == payload.end() ? Json(nullptr) : *response;
  } else if (type == "error") {
    auto message = payload.find("message");
    return fail(OpenAiError::provider(message != payload.end() && message->is_string()
                                          ? message->get<std::string>()
                                          : std::string("OpenAI reported an error while replying."),
                                      m_request_id));
  } else if (type == "response.failed") {
    // This default stands unless response.error.message is present as a string; each level is
    // checked before the next is entered.
    std::string message = "OpenAI could not finish the reply.";
    auto response = payload.find("response");
    if (response != payload.end() && response->is_object()) {
      auto error = response->find("error");
      if (error != response->end() && error->is_object()) {
        auto text = error->find("message");
        if (text != error->end() && text->is_string()) message = text->get<std::string>();
      }
    }
    return fail(OpenAiError::provider(std::move(message), m_request_id));
  }
  return {};
}

// A final event takes precedence over the gathered deltas. Without one, blank text is a failure,
// while other text is returned with no response id and zero usage.
Result<TextResult, OpenAiError> StreamSession::finish() const {
  if (m_final) return result_from_final(*m_final, m_model, m_request_id);
  if (is_blank(m_accumulated)) return fail(OpenAiError::local("The reply from OpenAI ended before it was finished."));
  TextResult result;
  result.text = m_accumulated;
  result.model = m_model;
  return result;
}

// Unlike finish, this accepts empty text and leaves a stored final event aside, so the response id
// stays empty and the usage zero.
TextResult StreamSession::cancelled() const {
  TextResult result;
  result.text = m_accumulated;
  result.model = m_model;
  result.cancelled = true;
  return result;
}

namespace {

// Drives a session from the transfer. The cancellation mark is looked at before each
// piece is handled and whenever the transfer waits.
class StreamSink final : public AnswerSink {
 public:
  StreamSink(const std::string& model, const std::string& stream_id, std::shared_ptr<Channel> channel)
      : m_model(model), m_stream_id(stream_id), m_channel(std::move(channel)) {}

  bool on_head(const Head& head) override {
    m_head = head;
    if (!is_success(head.status)) return true;  // read the error body whole
    // The callback captures this, so the sink must stay at its address while the session lives.
    m_session.emplace(m_model, request_id(head.headers), [this](const std::string& delta) { send(delta); });
    return !check_cancelled();
  }

  bool on_piece(std::string_view bytes) override {
    if (!m_session) {
      m_error_body.append(bytes);
      return true;
    }
    // Checked once per piece: when a piece holds several events, a mark set meanwhile takes effect
    // only after they are handled.
    if (check_cancelled()) return false;
    auto handled = m_session->feed(bytes);
    if (!handled) {
      m_failure = std::move(handled.error());
      return false;
    }
    return true;
  }

  // The body of an unsuccessful answer is read whole so it can be classified.
  bool should_stop() override { return (m_head && !m_session) ? false : check_cancelled(); }

  std::optional<Head> m_head;
  std::optional<StreamSession> m_session;
  std::optional<OpenAiError> m_failure;
  std::string m_error_body;
  bool m_cancelled = false;

 private:
  bool check_cancelled() {
    // Once seen, the mark is remembered here, so a later forget cannot turn a stopped stream back
    // into a running one.
    if (!m_cancelled && is_cancelled(m_stream_id)) m_cancelled = true;
    return m_cancelled;
  }

  // A delta that cannot be sent stays in the accumulated text; the stream goes on.
  void send(const std::string& delta) {
    if (!m_channel) return;
    try {
      m_channel->send(Json{{"text", delta}});
    } catch (...) {
    }
  }

  // Both references point at strings of the caller, which must outlive the sink.
  const std::string& m_model;
  const std::string& m_stream_id;
  std::shared_ptr<Channel> m_channel;
};

}  // namespace

Result<TextResult, OpenAiError> generate_text_streaming(std::string_view api_key, const TextRequest& request,
                                                        const std::string& stream_id,
                                                        const std::shared_ptr<Channel>& channel) {
  const std::string body = responses_body(request, true).dump();
  // A mark left over from an earlier stream with this id would otherwise stop the new one at once.
  forget(stream_id);
  PLUMEA_TRY(client, http_client());
  StreamSink sink(request.model, stream_id, channel);
  auto outcome = client.run(Request{"POST", "/v1/responses", api_key, body}, sink);

  // Cancellation is judged before the failures below, so a stopped stream answers with its partial
  // text even if the transfer also reports an error.
  if (sink.m_cancelled && sink.m_session) {
    forget(stream_id);
    return sink.m_session->cancelled();
  }
  if (sink.m_cancelled && !sink.m_head) {
    // Stopped before any answer arrived: nothing was received.
    forget(stream_id);
    TextResult result;
    result.model = request.model;
    result.cancelled = true;
    return result;
  }
  if (!sink.m_head) {
    return fail(network_error(outcome.failure.value_or(TransportFailure{TransportFailure::Phase::other, "no answer"})));
  }
  if (!sink.m_session) {
    // An unsuccessful answer; a body that breaks off counts as empty.
    const std::string body_text = outcome.end == TransferEnd::completed ? decode_utf8_lossy(sink.m_error_body) : "";
    // With an empty body text the status alone decides: a 429 that broke off becomes rate_limit
    // with the fixed message.
    return fail(from_response(static_cast<std::uint16_t>(sink.m_head->status), request_id(sink.m_head->headers),
                              body_text));
  }
  forget(stream_id);
  // An error event takes precedence over whatever the transfer reports about its own end.
  if (sink.m_failure) return fail(std::move(*sink.m_failure));
  if (outcome.end == TransferEnd::failed) {
    return fail(network_error(outcome.failure.value_or(TransportFailure{TransportFailure::Phase::other, "no answer"})));
  }
  return sink.m_session->finish();
}

}  // namespace plumea_lib::openai::client::stream
