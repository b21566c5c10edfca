/*
 * Stands in for the real application handle, so command code can run with no window or folders
 * behind it. A test fills the public fields first, runs the command, then reads the grants it
 * left. Left unset, it refuses: no folder, no allowed path, no chosen directory.
 */
#pragma once
// An application handle for workspace command tests: remembers grants, answers picks
// from a set, and has a data folder only when one is given.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "lib/app_handle.hpp"

namespace plumea_test {

namespace fs = std::filesystem;
using plumea_lib::AppHandle;
using plumea_lib::Channel;
using plumea_lib::fail;
using plumea_lib::Json;
using plumea_lib::Result;
using plumea_lib::UserDir;

class FakeApp : public AppHandle {
 public:
  Result<fs::path> user_dir(UserDir which) const override {
    // An empty path counts as not given, so a test can supply one folder and still see the other
    // fail.
    if (which == UserDir::data && !data.empty()) return data;
    if (which == UserDir::config && !config.empty()) return config;
    return fail("no folders in tests");
  }
  void emit(std::string_view, Json) override {}
  void notify(std::string, std::string) override {}
  void allow_directory(const fs::path& dir, bool recursive) override { grants.push_back({dir, recursive}); }
  // Calling an empty std::function throws, so an unset predicate is answered with false first.
  bool is_path_allowed(const fs::path& path) const override { return allowed ? allowed(path) : false; }
  // Paths are compared as written: "/w/a/" does not match a chosen "/w/a".
  bool was_chosen_by_user(const fs::path& dir) const override { return chosen.count(dir) > 0; }
  Result<std::shared_ptr<Channel>> open_channel(std::string_view) override { return fail("no channels"); }
  void request_exit(int) override {}
  std::optional<std::string> grant_save_error() const override { return save_error; }

  std::set<fs::path> chosen;
  std::optional<std::string> save_error;
  std::vector<std::pair<fs::path, bool>> grants;
  fs::path data;
  fs::path config;
  std::function<bool(const fs::path&)> allowed;
};

}  // namespace plumea_test
