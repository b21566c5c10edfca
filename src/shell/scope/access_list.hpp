#pragma once
// The resolved access list of the shell's own operations, built into the program from
// manifest/access-list.json. Nothing changes it while the program runs.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "lib/app_handle.hpp"
#include "lib/result.hpp"

namespace plumea::shell {

// Where the calling page was loaded from: the embedded origin, or anywhere else.
enum class Origin { local, remote };

struct AllowEntry {
  std::vector<std::string> window_patterns;
  std::vector<std::string> webview_patterns;
  Origin origin = Origin::local;
};

class AccessList {
 public:
  // The list compiled into the program.
  static const AccessList& built_in();
  static plumea_lib::Result<AccessList> parse(std::string_view json);

  // Whether a call may run, before any handler. Names under "shell." need an entry
  // for this window (or web view) and origin; the program's own commands need no
  // entry but come only from the window `main` on the local origin. A refusal is
  // "Command {} not allowed by ACL".
  plumea_lib::Result<void> check(std::string_view name, std::string_view window_label,
                                 std::string_view webview_label, Origin origin) const;

  bool lists(std::string_view name) const { return m_allow.find(name) != m_allow.end(); }
  std::size_t size() const { return m_allow.size(); }

  // The global file-system scope's patterns with their folder variables replaced
  // ($APPCONFIG, $APPDATA, $APPLOCALDATA, $APPCACHE, $APPLOG); fails when a folder
  // cannot be determined.
  plumea_lib::Result<std::vector<std::string>> fs_scope_patterns(const plumea_lib::AppHandle& app) const;

 private:
  std::map<std::string, std::vector<AllowEntry>, std::less<>> m_allow;
  std::vector<std::string> m_fs_allow;
};

// Whether the page address is on the embedded origin: scheme "plumea" and host
// "localhost", compared exactly (never as a prefix).
Origin origin_of(std::string_view uri);

}  // namespace plumea::shell
