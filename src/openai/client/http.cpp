/*
 * Sends HTTP requests through a libcurl easy handle and passes each answer to an AnswerSink as it
 * arrives. http_client() settles the base address and time limit and creates the handle; run()
 * then resets it, sets its options afresh and drives it through a multi handle made for that one
 * transfer. libcurl calls on_header and on_body from inside multi_perform, and these feed the sink
 * and record in TransferState whether it asked to stop. fetch() is run() with a sink that keeps
 * everything. One atomic flag, shared by all clients, ends transfers from outside.
 */
#include "http.hpp"

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cstdlib>
#include <mutex>

#include <fmt/format.h>

#include "curl_library.hpp"

namespace plumea_lib::openai::client {

namespace {

constexpr const char* DEFAULT_BASE = "https://api.openai.com";
constexpr const char* BASE_VARIABLE = "PLUMEA_OPENAI_BASE_URL";
// The longest single wait in run(), so a stop request is noticed after about 50 ms even on a
// silent connection.
constexpr long POLL_INTERVAL_MS = 50;

// Read by run() after each step of a transfer. Nothing sets it back to false, which is why
// transfers started later stop too.
std::atomic<bool> all_transfers_stopped{false};

// Zero means no override. http_client() reads it once, so a client that already exists keeps its
// limit.
std::atomic<long long> g_test_time_limit_ms{0};

bool is_loopback_host(std::string_view host) {
  return host == "127.0.0.1" || host == "[::1]" || host == "::1" || host == "localhost";
}

// The text from url_get belongs to libcurl, so it is copied and then released with free_text. An
// absent part and a failed lookup both come back as an empty string.
std::string url_part(const CurlLibrary& curl, CURLU* url, CURLUPart part) {
  char* value = nullptr;
  if (curl.url_get(url, part, &value, 0) != CURLUE_OK || value == nullptr) return {};
  std::string out(value);
  curl.free_text(value);
  return out;
}

Result<ApiBase> parse_base(const CurlLibrary& curl, const char* text) {
  const auto refusal = fmt::format(
      "{} must be an https address, or an http address on 127.0.0.1, ::1 or localhost, with no path", BASE_VARIABLE);
  // With flags 0 libcurl guesses no scheme, so a bare "localhost:8080" does not become an http
  // address. The deleter frees the handle on every return below.
  std::unique_ptr<CURLU, void (*)(CURLU*)> url(curl.url(), curl.url_cleanup);
  if (!url || curl.url_set(url.get(), CURLUPART_URL, text, 0) != CURLUE_OK) return fail(refusal);
  const auto part = [&](CURLUPart which) { return url_part(curl, url.get(), which); };
  const auto scheme = part(CURLUPART_SCHEME);
  const auto host = part(CURLUPART_HOST);
  const auto port = part(CURLUPART_PORT);
  const auto path = part(CURLUPART_PATH);
  // libcurl reports "/" for an address without a path, so both forms pass. A path such as "/v1" is
  // refused because run() appends the request's own path to the base.
  if (!part(CURLUPART_USER).empty() || !part(CURLUPART_QUERY).empty() || !part(CURLUPART_FRAGMENT).empty() ||
      (!path.empty() && path != "/") || host.empty()) {
    return fail(refusal);
  }
  const bool loopback_http = scheme == "http" && is_loopback_host(host);
  if (scheme != "https" && !loopback_http) return fail(refusal);
  const auto authority = port.empty() ? host : fmt::format("{}:{}", host, port);
  return ApiBase{fmt::format("{}://{}", scheme, authority), authority, loopback_http};
}

// A key with a control character would split or end the header line it stands in, or
// be cut or folded by whatever reads it on the way; a tab is refused as well, since
// no key holds one.
bool fits_in_header(std::string_view value) {
  for (std::size_t i = 0; i < value.size(); ++i) {
    // Where char is signed, bytes from 0x80 up would be negative and fail the test against 0x20.
    // As unsigned values, 0xC3 0xA9 passes while 0xC2 0x85 is refused.
    const auto c = static_cast<unsigned char>(value[i]);
    if (c < 0x20 || c == 0x7F) return false;
    // U+0080 to U+009F, the C1 controls, in UTF-8.
    if (c == 0xC2 && i + 1 < value.size() && static_cast<unsigned char>(value[i + 1]) <= 0x9F) return false;
  }
  return true;
}

// Name lookup, connection and TLS faults share the connect phase, for which network_error() names
// the host and drops libcurl's description. Codes not listed keep that description.
TransportFailure::Phase phase_of(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return TransportFailure::Phase::timeout;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH: return TransportFailure::Phase::connect;
    default: return TransportFailure::Phase::other;
  }
}

// libcurl hands over header lines with their line ending, so the back also loses CR and LF: "
// abc\r\n" becomes "abc". The result still points into the caller's text.
std::string_view trim_ows(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace

Result<ApiBase> api_base() {
  const char* text = std::getenv(BASE_VARIABLE);
  // An empty variable counts as unset. This path needs no libcurl, so it cannot fail.
  if (text == nullptr || *text == '\0') return ApiBase{DEFAULT_BASE, "api.openai.com", false};
  const auto& curl = curl_library();
  if (!curl) return fail(curl.error());
  return parse_base(*curl, text);
}

void override_time_limit_for_tests(std::optional<std::chrono::milliseconds> limit) {
  g_test_time_limit_ms = limit ? limit->count() : 0;
}

OpenAiError network_error(TransportFailure failure) {
  std::string message;
  switch (failure.phase) {
    case TransportFailure::Phase::timeout:
      message = fmt::format("OpenAI did not respond within {} seconds.", TIME_LIMIT_SECONDS);
      break;
    case TransportFailure::Phase::connect: {
      // The failure carries no host, so the base is worked out again from the environment; if that
      // fails, the default host is named.
      auto base = api_base();
      message = fmt::format("Unable to reach {}. Check the network connection.", base ? base->host : "api.openai.com");
      break;
    }
    case TransportFailure::Phase::other:
      message = fmt::format("The request to OpenAI failed: {}", failure.description);
      break;
  }
  return OpenAiError{OpenAiErrorKind::network, std::move(message), std::nullopt, std::nullopt};
}

std::optional<std::string> request_id(const Headers& headers) {
  for (const auto& [name, value] : headers) {
    // The length is tested first because strncasecmp over 12 characters alone would also match
    // "x-request-id-2". The first match decides: if its value holds a forbidden byte, later fields
    // are not tried.
    if (name.size() != 12 || strncasecmp(name.c_str(), "x-request-id", 12) != 0) continue;
    for (unsigned char c : value) {
      if (c != '\t' && (c < 0x20 || c > 0x7E)) return std::nullopt;
    }
    return value;
  }
  return std::nullopt;
}

struct HttpClient::Impl {
  ApiBase base;
  std::chrono::milliseconds time_limit{std::chrono::seconds(TIME_LIMIT_SECONDS)};
  const CurlLibrary* curl = nullptr;
  CURL* easy = nullptr;
  // The handle is null when easy_init failed and http_client() drops the half-built object.
  ~Impl() {
    if (easy) curl->easy_cleanup(easy);
  }
};

HttpClient::HttpClient(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
// Defined here, where Impl is complete, because unique_ptr must see the whole type to delete it.
HttpClient::~HttpClient() = default;
HttpClient::HttpClient(HttpClient&&) noexcept = default;

// Every failure here comes before anything is sent, hence "local" rather than "network".
Result<HttpClient, OpenAiError> http_client() {
  const auto& curl = curl_library();
  if (!curl) return fail(OpenAiError::local(fmt::format("Unable to start an HTTP client: {}", curl.error())));
  auto base = api_base();
  if (!base) return fail(OpenAiError::local(fmt::format("Unable to start an HTTP client: {}", base.error())));
  auto impl = std::make_unique<HttpClient::Impl>();
  impl->base = std::move(*base);
  if (const auto ms = g_test_time_limit_ms.load(); ms > 0) impl->time_limit = std::chrono::milliseconds(ms);
  impl->curl = &*curl;
  impl->easy = curl->easy_init();
  if (impl->easy == nullptr) {
    return fail(OpenAiError::local("Unable to start an HTTP client: the HTTP library could not be initialised"));
  }
  return HttpClient(std::move(impl));
}

namespace {

// Lives on run()'s stack and reaches both callbacks as their user pointer, so it is valid only
// during that call. `stopped` tells a sink's refusal apart from a genuine write error, since
// libcurl reports both with the same code.
struct TransferState {
  const CurlLibrary* curl;
  CURL* easy;
  AnswerSink* sink;
  Head head;
  bool head_received = false;
  bool stopped = false;
};

// libcurl passes one whole header line per call and aborts the transfer when the return value
// differs from the line's length.
size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto& state = *static_cast<TransferState*>(user);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    // Each status line opens a new block, so fields of an interim answer such as 100 do not mix
    // with those of the final one.
    state.head.headers.clear();
  } else if ((line == "\r\n" || line == "\n") && !state.head_received) {
    // The blank line closes a block; by then libcurl has parsed the status line and knows the
    // code.
    long status = 0;
    state.curl->easy_getinfo(state.easy, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 100 && status < 200) return line.size();  // an interim answer
    state.head.status = status;
    state.head_received = true;
    if (!state.sink->on_head(state.head)) {
      state.stopped = true;
      return 0;
    }
  } else if (auto colon = line.find(':'); colon != line.npos && !state.head_received) {
    // Only the first colon splits, so "date: Mon 10:00:00" keeps its time whole. Once the head is
    // complete, trailer fields after a chunked body are ignored.
    state.head.headers.emplace_back(std::string(line.substr(0, colon)), std::string(trim_ows(line.substr(colon + 1))));
  }
  return line.size();
}

// Pieces come in whatever sizes the network yields, so a sink may see a character or a JSON token
// split between two calls. The view is valid only during the call.
size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto& state = *static_cast<TransferState*>(user);
  const std::string_view piece(data, size * count);
  // For an empty piece 0 is the full length, so this does not abort the transfer.
  if (piece.empty()) return 0;
  if (!state.sink->on_piece(piece)) {
    state.stopped = true;
    return 0;
  }
  return piece.size();
}

// A header list that wipes its copies of the lines (one holds the key) before freeing them.
class HeaderList {
 public:
  explicit HeaderList(const CurlLibrary& curl) : m_curl(curl) {}
  HeaderList(const HeaderList&) = delete;
  HeaderList& operator=(const HeaderList&) = delete;
  ~HeaderList() {
    for (auto* item = m_list; item != nullptr; item = item->next) {
      if (item->data) std::fill(item->data, item->data + std::strlen(item->data), '\0');
    }
    m_curl.slist_free_all(m_list);
  }

  // Adds a header line; the list owns a copy.
  bool append(const std::string& line) {
    // On failure slist_append returns null and leaves the old list intact. Storing that null in
    // m_list would lose the earlier lines, key included, before the destructor could wipe them.
    auto* next = m_curl.slist_append(m_list, line.c_str());
    if (next == nullptr) return false;
    m_list = next;
    return true;
  }
  curl_slist* get() const { return m_list; }

 private:
  const CurlLibrary& m_curl;
  curl_slist* m_list = nullptr;
};

}  // namespace

// Blocks until the transfer ends and calls the sink on the calling thread. Calls on one client
// share its easy handle and must not overlap.
TransferOutcome HttpClient::run(const Request& request, AnswerSink& sink) {
  auto unsendable = [](std::string why) {
    return TransferOutcome{TransferEnd::failed, false,
                           TransportFailure{TransportFailure::Phase::other, fmt::format("builder error: {}", why)}};
  };
  if (!fits_in_header(request.api_key)) {
    return unsendable("the API key holds a character that is not allowed in an HTTP header");
  }
  const CurlLibrary& curl = *m_impl->curl;
  CURL* easy = m_impl->easy;
  // The last run left pointers to its own stack variables in the handle; the reset drops them
  // along with its other options.
  curl.easy_reset(easy);
  TransferState state{&curl, easy, &sink, {}, false, false};
  char error_text[CURL_ERROR_SIZE] = {0};

  HeaderList headers(curl);
  {
    std::string auth = fmt::format("authorization: Bearer {}", request.api_key);
    const bool ok = headers.append(auth);
    // Wiped before `ok` is tested, so the early return leaves no filled copy here either.
    std::fill(auth.begin(), auth.end(), '\0');
    if (!ok) return unsendable("out of memory");
  }
  // curl adds "Accept" and, for larger bodies, "Expect" by itself; the request carries
  // no header of the program's own beyond those it names.
  if (!headers.append("Accept:") || !headers.append("Expect:")) return unsendable("out of memory");
  if (request.json_body && !headers.append("content-type: application/json")) {
    return unsendable("out of memory");
  }

  const std::string url = m_impl->base.url + request.path;
  // Plain http is allowed only for a loopback base.
  const char* protocols = m_impl->base.loopback_http ? "http,https" : "https";
  curl.easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, protocols);
  curl.easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  curl.easy_setopt(easy, CURLOPT_SSLVERSION, CURL_SSLVERSION_TLSv1_2);
  curl.easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl.easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  // A redirect is not followed: the sink gets the 3xx answer itself, and the key is not sent on to
  // another address.
  curl.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  // The limit runs from the start to the last byte, so it also cuts off a stream that is still
  // delivering. 120 seconds become 120000; on expiry libcurl gives CURLE_OPERATION_TIMEDOUT, which
  // phase_of maps to timeout.
  curl.easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(m_impl->time_limit.count()));
  curl.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl.easy_setopt(easy, CURLOPT_ERRORBUFFER, error_text);
  // libcurl keeps only the pointer, so `headers` must live until the transfer is over.
  curl.easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());
  curl.easy_setopt(easy, CURLOPT_HEADERFUNCTION, &on_header);
  curl.easy_setopt(easy, CURLOPT_HEADERDATA, &state);
  curl.easy_setopt(easy, CURLOPT_WRITEFUNCTION, &on_body);
  curl.easy_setopt(easy, CURLOPT_WRITEDATA, &state);
  // libcurl reads https_proxy/HTTPS_PROXY, all_proxy/ALL_PROXY and no_proxy/NO_PROXY
  // itself. A loopback address is never reached through a proxy.
  if (m_impl->base.loopback_http) curl.easy_setopt(easy, CURLOPT_PROXY, "");
  // A proxy's answer to the tunnel request is not the service's answer.
  curl.easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  if (std::string_view(request.method) == "POST") {
    // The body stays with `request`, which outlives the transfer.
    const std::string_view body = request.json_body ? std::string_view(*request.json_body) : std::string_view("");
    curl.easy_setopt(easy, CURLOPT_POST, 1L);
    // libcurl does not copy the body, and with the size given it does not measure it with strlen.
    // Without a JSON body the view is over "", whose pointer is not null; a null one would make
    // libcurl fetch the body through a read callback.
    curl.easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl.easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
  } else {
    curl.easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  }

  // The multi interface returns control between steps, which lets the loop below check for a stop;
  // easy_perform would block until the end.
  std::unique_ptr<CURLM, CURLMcode (*)(CURLM*)> multi(curl.multi_init(), curl.multi_cleanup);
  if (!multi || curl.multi_add_handle(multi.get(), easy) != CURLM_OK) return unsendable("out of memory");

  bool stopped_while_waiting = false;
  for (;;) {
    int running = 0;
    // `running` falls to 0 when the transfer is over, whether it succeeded or failed; which of the
    // two is read from the message queue below.
    if (curl.multi_perform(multi.get(), &running) != CURLM_OK || running == 0) break;
    if (sink.should_stop() || all_transfers_stopped.load()) {
      stopped_while_waiting = true;
      break;
    }
    // Returns early when the socket has something to do, so the interval does not slow down a busy
    // transfer.
    curl.multi_poll(multi.get(), nullptr, 0, POLL_INTERVAL_MS, nullptr);
  }
  CURLcode code = CURLE_OK;
  int pending = 0;
  // Must come before the handle is removed, since the message does not survive that. A transfer
  // stopped while waiting leaves no message, and `code` stays CURLE_OK.
  while (CURLMsg* message = curl.multi_info_read(multi.get(), &pending)) {
    if (message->msg == CURLMSG_DONE) code = message->data.result;
  }
  curl.multi_remove_handle(multi.get(), easy);
  // The header list holds the key; it must not outlive the transfer's use of it.
  curl.easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
  // error_text ends with this call while the handle lives on, so the pointer must not stay in it.
  curl.easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);

  TransferOutcome outcome;
  outcome.head_received = state.head_received;
  // Tested first because a sink that returns false makes libcurl report a write error, which would
  // otherwise count as a failure. A stopped outcome carries no TransportFailure.
  if (state.stopped || stopped_while_waiting) {
    outcome.end = TransferEnd::stopped;
  } else if (code != CURLE_OK) {
    outcome.end = TransferEnd::failed;
    std::string description = error_text[0] ? std::string(error_text) : std::string(curl.easy_strerror(code));
    outcome.failure = TransportFailure{phase_of(code), std::move(description)};
  } else if (!state.head_received) {
    outcome.end = TransferEnd::failed;
    outcome.failure = TransportFailure{TransportFailure::Phase::other, "the answer had no head"};
  }
  return outcome;
}

namespace {

// Never asks to stop, so under fetch() only the global flag can end a transfer early.
class CollectingSink final : public AnswerSink {
 public:
  bool on_head(const Head& head) override {
    m_head = head;
    return true;
  }
  bool on_piece(std::string_view bytes) override {
    m_body.append(bytes);
    return true;
  }
  std::optional<Head> m_head;
  std::string m_body;
};

}  // namespace

tl::expected<HttpClient::Answer, HttpClient::AnswerFailure> HttpClient::fetch(const Request& request) {
  CollectingSink sink;
  auto outcome = run(request, sink);
  // A partial body is dropped, but a head that did arrive goes into the failure. A stopped
  // transfer has no failure of its own and gets the text below.
  if (outcome.end != TransferEnd::completed || !sink.m_head) {
    auto failure = outcome.failure.value_or(TransportFailure{TransportFailure::Phase::other, "the transfer stopped"});
    return tl::unexpected(AnswerFailure{outcome.head_received, std::move(failure), std::move(sink.m_head)});
  }
  return Answer{std::move(*sink.m_head), std::move(sink.m_body)};
}

// Only raises the flag and returns at once, without waiting for running transfers to end.
void stop_all_transfers() { all_transfers_stopped = true; }

}  // namespace plumea_lib::openai::client
