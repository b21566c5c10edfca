/*
 * Stands in for the application: folder lookups are answered from a map that the constructor
 * fills, while the other calls do nothing or refuse. Beside it is the list of folder patterns that
 * the fixtures resolve against this handle to build a scope.
 */
#pragma once
// An application handle whose per-user folders live in a temporary folder.

#include <map>

#include "lib/app_handle.hpp"
#include "workspace/temp_workspace.hpp"

namespace plumea_test {

class FakeApp : public plumea_lib::AppHandle {
 public:
  explicit FakeApp(const fs::path& home) {
    using plumea_lib::UserDir;
    // data and local_data share one path, so patterns for either reach the same folder.
    dirs = {{UserDir::config, home / ".config/app.plumea.plumea"},
            {UserDir::data, home / ".local/share/app.plumea.plumea"},
            {UserDir::local_data, home / ".local/share/app.plumea.plumea"},
            {UserDir::cache, home / ".cache/app.plumea.plumea"},
            {UserDir::log, home / ".local/state/app.plumea.plumea/logs"}};
  }
  plumea_lib::Result<fs::path> user_dir(plumea_lib::UserDir which) const override {
    auto it = dirs.find(which);
    // The constructor fills in five kinds, so this needs an entry to be taken out of the public
    // map.
    if (it == dirs.end()) return plumea_lib::fail("no home folder");
    return it->second;
  }
  void emit(std::string_view, plumea_lib::Json) override {}
  void notify(std::string, std::string) override {}
  void allow_directory(const fs::path&, bool) override {}
  bool is_path_allowed(const fs::path&) const override { return false; }
  bool was_chosen_by_user(const fs::path&) const override { return false; }
  plumea_lib::Result<std::shared_ptr<plumea_lib::Channel>> open_channel(std::string_view) override {
    return plumea_lib::fail("no channels");
  }
  void request_exit(int) override {}

  std::map<plumea_lib::UserDir, fs::path> dirs;
};

inline const std::vector<std::string>& manifest_patterns() {
  static const std::vector<std::string> patterns = {
      "$APPCONFIG", "$APPCONFIG/**", "$APPDATA", "$APPDATA/**", "$APPLOCALDATA", "$APPLOCALDATA/**",
      "$APPCACHE",  "$APPCACHE/**",  "$APPLOG",  "$APPLOG/**",
  };
  return patterns;
}

}  // namespace plumea_test
