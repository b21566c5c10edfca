// The native side of a streamed reply: reading 2,000 delta events, alone and from the
// loopback stand-in of the OpenAI API through the real client, with a channel that only
// counts. Set against the page-side figures of bench/openai_stream.mjs, the difference is
// what the channel to the page and the page itself add per delta.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <curl/curl.h>
#include <fmt/format.h>

#include "openai/client/stream.hpp"
#include "openai/commands.hpp"

namespace {

using namespace plumea_lib;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Ties three places together: the events built for the parsing runs, the burst asked of the fake,
// and the count a client run must reach to be kept.
constexpr int DELTAS = 2000;
constexpr int RUNS = 15;

// Takes a copy so sorting leaves the caller's samples in run order. With 15 values it returns
// index 7, the true middle; an even count would give the upper of the two. The input must not be
// empty.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The client run needs an app to save the key and stream with. Only the configuration folder is
// real here; paths are refused and events dropped, so no page takes part.
class BenchApp final : public AppHandle {
 public:
  explicit BenchApp(fs::path config) : m_config(std::move(config)) {}
  Result<fs::path> user_dir(UserDir) const override { return m_config; }
  void emit(std::string_view, Json) override {}
  void notify(std::string, std::string) override {}
  void allow_directory(const fs::path&, bool) override {}
  bool is_path_allowed(const fs::path&) const override { return false; }
  bool was_chosen_by_user(const fs::path&) const override { return false; }
  Result<std::shared_ptr<Channel>> open_channel(std::string_view) override { return fail("none"); }
  void request_exit(int) override {}

 private:
  fs::path m_config;
};

// Keeps the arrival times of the first and latest message and drops the content. The time points
// are plain members, so read them only after the streaming call has returned.
class TimingChannel final : public Channel {
 public:
  void send(Json) override {
    const auto now = Clock::now();
    if (count++ == 0) first = now;
    last = now;
  }
  std::atomic<int> count{0};
  Clock::time_point first, last;
};

// Each event ends with a blank line, which main relies on to cut the body into pieces.
std::string body_of_deltas() {
  std::string body;
  for (int i = 0; i < DELTAS; ++i) {
    body += "event: response.output_text.delta\ndata: " +
            Json{{"type", "response.output_text.delta"}, {"delta", fmt::format("{}@1700000000000.000;", i)}}.dump() +
            "\n\n";
  }
  return body;
}

// Blocks until the child prints its "PORT n" line, so a returned pid means the port is known. If
// the fork or exec fails, the pipe's write end closes, fgets sees the end and the result is -1.
int start_fake(int* port) {
  int out[2];
  if (::pipe(out) != 0) return -1;
  const int pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::execlp("python3", "python3", PLUMEA_FAKE_OPENAI, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  FILE* stream = ::fdopen(out[0], "r");
  char line[64] = {0};
  if (!std::fgets(line, sizeof line, stream) || std::sscanf(line, "PORT %d", port) != 1) return -1;
  return pid;
}

// Call before each streamed run. The empty proxy setting keeps a proxy from the environment out of
// the loopback request, and the write callback swallows the answer, which libcurl would otherwise
// print among the figures.
void queue_burst(int port) {
  CURL* easy = curl_easy_init();
  const auto url = fmt::format("http://127.0.0.1:{}/_fake/scenarios", port);
  // Doubled braces are fmt escapes, so the text sent is {"stamped_deltas":2000}. libcurl does not
  // copy it, so it must live until the request is done.
  const std::string body = fmt::format(R"({{"stamped_deltas":{}}})", DELTAS);
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROXY, "");
  curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, +[](char*, size_t s, size_t n, void*) { return s * n; });
  curl_easy_perform(easy);
  curl_easy_cleanup(easy);
}

}  // namespace

int main() {
  // Reading events: one piece per event, as a chunked answer delivers them.
  const std::string body = body_of_deltas();
  std::vector<std::string_view> pieces;
  for (std::size_t at = 0; at < body.size();) {
    // The 2 keeps the blank line with its event. The pieces are views into the body, which must
    // stay unchanged while they are used.
    const auto end = body.find("\n\n", at) + 2;
    pieces.emplace_back(std::string_view(body).substr(at, end - at));
    at = end;
  }
  std::vector<double> parse_us;
  for (int run = 0; run < RUNS; ++run) {
    int deltas = 0;
    // A fresh session per run, built before the clock starts. The divisor is the number of deltas
    // the callback really got.
    openai::client::stream::StreamSession session("gpt-5", std::nullopt, [&](const std::string&) { ++deltas; });
    const auto start = Clock::now();
    for (auto piece : pieces) (void)session.feed(piece);
    parse_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() / deltas);
  }

  // Through the client from the fake, burst as in the page benchmark.
  int port = 0;
  const int fake = start_fake(&port);
  if (fake < 0) {
    std::fprintf(stderr, "the fake OpenAI service did not start\n");
    return 1;
  }
  ::setenv("PLUMEA_OPENAI_BASE_URL", fmt::format("http://127.0.0.1:{}", port).c_str(), 1);
  const auto config = fs::temp_directory_path() / fmt::format("plumea-stream-bench-{}", ::getpid());
  BenchApp app(config);
  (void)openai::commands::save_key(app, "sk-bench-0123456789");
  std::vector<double> client_us;
  // One extra run, because run 0 is discarded: 16 passes leave at most 15 samples.
  for (int run = 0; run < RUNS + 1; ++run) {
    queue_burst(port);
    auto channel = std::make_shared<TimingChannel>();
    openai::commands::TextArgs args{"gpt-5", Json::array({Json{{"role", "user"}, {"content", "bench"}}}), {}, {}, {}};
    auto result = openai::commands::stream_text(app, args, "bench", channel);
    if (!result || channel->count != DELTAS) {
      std::fprintf(stderr, "run %d: %d deltas\n", run, channel->count.load());
      continue;
    }
    if (run == 0) continue;  // warm-up
    // 2,000 arrivals have 1,999 gaps: a span of 19.99 ms gives 10 us per delta. The wait for the
    // first delta is not counted.
    client_us.push_back(std::chrono::duration<double, std::micro>(channel->last - channel->first).count() /
                        (DELTAS - 1));
  }
  ::kill(fake, SIGTERM);
  ::waitpid(fake, nullptr, 0);
  fs::remove_all(config);

  std::printf("%d deltas, median of %d runs\n", DELTAS, RUNS);
  std::printf("reading events only:          %.3f us per delta\n", median(parse_us));
  if (!client_us.empty()) std::printf("fake -> client -> channel:    %.3f us per delta\n", median(client_us));
  return 0;
}
