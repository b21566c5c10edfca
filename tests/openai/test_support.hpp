#pragma once
// Test doubles and helpers of the AI module's tests: a temporary folder, a small
// AppHandle, a recording channel and the loopback fake of the OpenAI API.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "lib/app_handle.hpp"

namespace plumea_test {

using plumea_lib::Json;
namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir();
  ~TempDir();
  const fs::path& path() const { return m_path; }

 private:
  fs::path m_path;
};

// The application handle as the AI commands use it: the per-user folders under one
// root, and a file-system scope of allowed roots (no "..", prefix by components).
class FakeApp final : public plumea_lib::AppHandle {
 public:
  explicit FakeApp(fs::path root) : m_root(std::move(root)) {}

  std::optional<std::string> config_error;  // makes user_dir(config) fail with this text
  std::vector<fs::path> allowed;

  fs::path config_dir() const { return m_root / "config" / "app.plumea.plumea"; }

  plumea_lib::Result<fs::path> user_dir(plumea_lib::UserDir which) const override;
  void emit(std::string_view, Json) override {}
  void notify(std::string, std::string) override {}
  void allow_directory(const fs::path& dir, bool) override { allowed.push_back(dir); }
  bool is_path_allowed(const fs::path& path) const override;
  bool was_chosen_by_user(const fs::path&) const override { return false; }
  plumea_lib::Result<std::shared_ptr<plumea_lib::Channel>> open_channel(std::string_view) override;
  void request_exit(int) override {}

 private:
  fs::path m_root;
};

class RecordingChannel final : public plumea_lib::Channel {
 public:
  void send(Json message) override {
    std::lock_guard guard(m_lock);
    m_messages.push_back(std::move(message));
  }
  std::vector<Json> messages() const {
    std::lock_guard guard(m_lock);
    return m_messages;
  }

 private:
  mutable std::mutex m_lock;
  std::vector<Json> m_messages;
};

// The fake service in its own process, on a free loopback port. Starting it also
// points PLUMEA_OPENAI_BASE_URL at it; stopping it ends the process.
class FakeOpenAi {
 public:
  FakeOpenAi();
  ~FakeOpenAi();

  int port() const { return m_port; }
  std::string base_url() const;

  void queue(const Json& scenario);  // an object or an array of them
  Json requests() const;             // every API request so far
  Json only_request() const;         // the single API request, failing the test otherwise
  void release() const;

 private:
  Json control(const char* method, const std::string& path, const std::string& body) const;
  int m_pid = -1;
  int m_port = 0;
};

// A loopback port on which nothing listens.
int closed_port();

}  // namespace plumea_test
