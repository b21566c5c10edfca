/*
 * Gives the tests a folder that deletes itself, an application handle confined to given roots, and
 * a fake service running as a Python child process. The fake's constructor starts the child, reads
 * the chosen port from its output and publishes the address in an environment variable. From then
 * on, control() scripts and inspects the child over HTTP, and the destructor ends it and clears
 * the variable. That variable is shared by the whole process, so two fakes alive at once would
 * overwrite each other's address. A scenario must be queued before the request it is meant to
 * answer.
 */
#include "test_support.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>

#include <curl/curl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#ifndef PLUMEA_FAKE_OPENAI
#error "PLUMEA_FAKE_OPENAI must name the fake service script"
#endif

namespace plumea_test {

TempDir::TempDir() {
  std::string templ = (fs::temp_directory_path() / "plumea-openai-XXXXXX").string();
  // mkdtemp writes the chosen name over the X characters in place, so it needs the string's own
  // writable buffer.
  if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  m_path = templ;
}

TempDir::~TempDir() {
  // Every file-system call here takes the error code, because an exception leaving a destructor
  // would end the program.
  std::error_code ec;
  // Restore access to anything a test locked down, then remove it all.
  for (auto it = fs::recursive_directory_iterator(m_path, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // The access is added before increment() tries to enter the directory. Links are left out
    // because permissions() follows them and would change a target outside the folder.
    if (it->is_directory(ec) && !it->is_symlink(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(m_path, ec);
}

plumea_lib::Result<fs::path> FakeApp::user_dir(plumea_lib::UserDir which) const {
  if (which == plumea_lib::UserDir::config) {
    if (config_error) return plumea_lib::fail(*config_error);
    return config_dir();
  }
  return m_root / "other";
}

bool FakeApp::is_path_allowed(const fs::path& path) const {
  if (!path.is_absolute()) return false;
  // This must look at the path as given: lexically_normal() below folds ".." away and would hide
  // it.
  for (const auto& part : path) {
    if (part == "..") return false;
  }
  const auto normal = path.lexically_normal();
  for (const auto& root : allowed) {
    // Comparing components keeps a root /a/b from admitting /a/bc, which a plain string prefix
    // would accept.
    auto mismatch = std::mismatch(root.begin(), root.end(), normal.begin(), normal.end());
    if (mismatch.first == root.end()) return true;
  }
  return false;
}

plumea_lib::Result<std::shared_ptr<plumea_lib::Channel>> FakeApp::open_channel(std::string_view) {
  return plumea_lib::fail("no channels here");
}

namespace {

// curl may deliver one body in several calls, so the data is appended. Returning any other count
// makes curl abort the transfer.
size_t collect(char* data, size_t size, size_t n, void* out) {
  static_cast<std::string*>(out)->append(data, size * n);
  return size * n;
}

}  // namespace

FakeOpenAi::FakeOpenAi() {
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
  m_pid = ::fork();
  if (m_pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::execlp("python3", "python3", PLUMEA_FAKE_OPENAI, "--port", "0", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  FILE* stream = ::fdopen(out[0], "r");
  char line[64] = {0};
  // fgets waits until the child prints its port. If python3 cannot be started, the child exits and
  // the pipe closes, so this throws instead of hanging; that works because the parent has closed
  // its own write end.
  if (stream == nullptr || std::fgets(line, sizeof line, stream) == nullptr ||
      std::sscanf(line, "PORT %d", &m_port) != 1) {
    throw std::runtime_error("the fake OpenAI service did not start");
  }
  std::fclose(stream);
  ::setenv("PLUMEA_OPENAI_BASE_URL", base_url().c_str(), 1);
}

FakeOpenAi::~FakeOpenAi() {
  // kill() with a pid of -1 would signal every process the user may signal.
  if (m_pid > 0) {
    ::kill(m_pid, SIGTERM);
    ::waitpid(m_pid, nullptr, 0);
  }
  ::unsetenv("PLUMEA_OPENAI_BASE_URL");
}

std::string FakeOpenAi::base_url() const { return fmt::format("http://127.0.0.1:{}", m_port); }

Json FakeOpenAi::control(const char* method, const std::string& path, const std::string& body) const {
  CURL* easy = curl_easy_init();
  std::string answer;
  const auto url = base_url() + path;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROXY, "");
  curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method);
  if (std::string_view(method) == "POST") {
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
    // curl keeps only a pointer to the body, which must live until the transfer is done.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  }
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &collect);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer);
  const auto code = curl_easy_perform(easy);
  curl_easy_cleanup(easy);
  if (code != CURLE_OK) throw std::runtime_error("cannot reach the fake OpenAI service");
  // Each control path has to answer with JSON, even where the caller ignores the result, or
  // parse() throws.
  return Json::parse(answer);
}

void FakeOpenAi::queue(const Json& scenario) { control("POST", "/_fake/scenarios", scenario.dump()); }
Json FakeOpenAi::requests() const { return control("GET", "/_fake/requests", ""); }
void FakeOpenAi::release() const { control("POST", "/_fake/release", ""); }

Json FakeOpenAi::only_request() const {
  // ASSERT cannot be used in a function that returns a value, so an empty list is reported and
  // then answered with an empty object instead of reading all[0].
  auto all = requests();
  EXPECT_EQ(all.size(), 1u) << all.dump();
  return all.empty() ? Json::object() : all[0];
}

int closed_port() {
  // Bind a port, learn its number and close it again: nothing listens there afterwards.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed address leaves the port at 0, which asks the system for any free one; getsockname
  // then tells which it was.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

}  // namespace plumea_test
