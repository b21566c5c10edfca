#pragma once
// The HTTP client of the AI commands, on libcurl. Each command invocation builds its
// own client (nothing is pooled): HTTP/1.1, TLS 1.2 or newer with certificate and host
// verification, a 120-second limit on the whole exchange, proxies from the usual
// environment variables, and no header of the program's own beyond the ones a request
// names. The API key travels only in the authorization header and is never logged.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/result.hpp"
#include "openai/errors.hpp"

namespace plumea_lib::openai::client {

inline constexpr int TIME_LIMIT_SECONDS = 120;

// The answer's header fields in arrival order, names as sent.
using Headers = std::vector<std::pair<std::string, std::string>>;

// Where requests go: `https://api.openai.com` unless PLUMEA_OPENAI_BASE_URL names an
// https address or an http address on a loopback host.
struct ApiBase {
  std::string url;   // scheme://authority, no trailing slash
  std::string host;  // the authority, as the connection failure message names it
  bool loopback_http = false;
};
Result<ApiBase> api_base();

// Shortens the whole-exchange limit. Tests use it to reach the timeout path quickly; the
// program never calls it.
void override_time_limit_for_tests(std::optional<std::chrono::milliseconds> limit);

// A failure to send a request or to receive its answer, as the client reports it.
struct TransportFailure {
  enum class Phase { connect, timeout, other };
  Phase phase;
  std::string description;
};

// Maps a transport failure to its "network" record: the timeout text first, then the
// connection text naming the host, then the client's own description.
OpenAiError network_error(TransportFailure failure);

// The first `x-request-id` value when every byte is a tab or visible ASCII (0x20-0x7E).
std::optional<std::string> request_id(const Headers& headers);

struct Request {
  const char* method;       // "GET" or "POST"
  std::string path;         // "/v1/models", ...
  std::string_view api_key; // sent as "Bearer <key>"
  std::optional<std::string> json_body;
};

struct Head {
  long status = 0;
  Headers headers;
};

// Receives one answer. Each callback returns false to stop the transfer there.
class AnswerSink {
 public:
  virtual ~AnswerSink() = default;
  virtual bool on_head(const Head& head) = 0;
  virtual bool on_piece(std::string_view bytes) = 0;
  // Polled while the transfer waits, so a stop request takes effect even when the
  // service sends nothing.
  virtual bool should_stop() { return false; }
};

enum class TransferEnd { completed, stopped, failed };

struct TransferOutcome {
  TransferEnd end = TransferEnd::completed;
  bool head_received = false;
  std::optional<TransportFailure> failure;  // when `end` is failed
};

// At exit: every transfer, running or started later, stops within one poll interval
// as if its sink had asked to stop.
void stop_all_transfers();

class HttpClient {
 public:
  ~HttpClient();
  HttpClient(HttpClient&&) noexcept;
  HttpClient& operator=(HttpClient&&) = delete;
  HttpClient(const HttpClient&) = delete;

  TransferOutcome run(const Request& request, AnswerSink& sink);

  // The answer read whole into memory, for requests that need all of it.
  struct Answer {
    Head head;
    std::string body;
  };
  struct AnswerFailure {
    bool head_received;
    TransportFailure failure;
    std::optional<Head> head;
  };
  tl::expected<Answer, AnswerFailure> fetch(const Request& request);

 private:
  friend Result<HttpClient, OpenAiError> http_client();
  struct Impl;
  explicit HttpClient(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

// A fresh client for one command invocation, or a "local" record naming the fault.
Result<HttpClient, OpenAiError> http_client();

}  // namespace plumea_lib::openai::client
