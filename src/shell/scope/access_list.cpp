/*
 * Decides whether a named call may run and expands the folder variables in the file scope's
 * patterns. parse() turns the JSON into a map from operation name to its allow entries plus a list
 * of path patterns; built_in() does this once, on first use, and keeps the result. check() and
 * fs_scope_patterns() only read that data.
 */
#include "access_list.hpp"

#include <fmt/format.h>

#include "glob.hpp"
#include "lib/bridge/command_table.hpp"

namespace plumea::shell {

using plumea_lib::fail;
using plumea_lib::Json;
using plumea_lib::Result;
using plumea_lib::UserDir;

extern const char* const access_list_json;  // generated from manifest/access-list.json

namespace {

constexpr std::string_view own_window = "main";

bool any_matches(const std::vector<std::string>& patterns, std::string_view label) {
  for (const auto& pattern : patterns) {
    if (glob_match(pattern, label)) return true;
  }
  return false;
}

// Items that are not texts are dropped, and a value that is no array gives an empty list, which
// matches no label.
std::vector<std::string> strings(const Json& value) {
  std::vector<std::string> out;
  if (!value.is_array()) return out;
  for (const auto& item : value) {
    if (item.is_string()) out.push_back(item.get<std::string>());
  }
  return out;
}

}  // namespace

const AccessList& AccessList::built_in() {
  static const AccessList list = [] {
    // If parsing fails, the empty list refuses every "shell." name, while the program's own
    // commands still pass check(), which does not consult the map for them.
    auto parsed = parse(access_list_json);
    // The data is part of the build; a broken file must fail the tests, not the user.
    if (!parsed) return AccessList{};
    return std::move(*parsed);
  }();
  return list;
}

Result<AccessList> AccessList::parse(std::string_view json) {
  // With exceptions off, broken text gives a discarded value that is no object. That test must
  // come first, because looking up `allow` by key throws on other kinds of value; on an object a
  // missing `allow` reads as null and is refused.
  Json doc = Json::parse(json, nullptr, false);
  if (!doc.is_object() || !doc["allow"].is_object()) return fail("the access list is not an object with `allow`");
  AccessList list;
  for (const auto& [name, entries] : doc["allow"].items()) {
    if (!entries.is_array() || entries.empty()) return fail(fmt::format("`{}` has no allow entries", name));
    auto& out = list.m_allow[name];
    for (const auto& entry : entries) {
      AllowEntry allow;
      allow.window_patterns = strings(entry.value("windows", Json::array()));
      allow.webview_patterns = strings(entry.value("webviews", Json::array()));
      // A missing origin counts as local, and a text other than "local" as remote.
      allow.origin = entry.value("origin", "local") == "local" ? Origin::local : Origin::remote;
      out.push_back(std::move(allow));
    }
  }
  for (const auto& entry : doc["fsScope"].value("allow", Json::array())) {
    if (entry.is_object() && entry["path"].is_string()) list.m_fs_allow.push_back(entry["path"].get<std::string>());
  }
  return list;
}

Result<void> AccessList::check(std::string_view name, std::string_view window_label, std::string_view webview_label,
                               Origin origin) const {
  auto refused = [&] { return fail(plumea_lib::bridge::command_not_allowed(name)); };
  if (!name.starts_with("shell.")) {
    if (window_label == own_window && origin == Origin::local) return {};
    return refused();
  }
  auto it = m_allow.find(name);
  if (it == m_allow.end()) return refused();
  for (const auto& entry : it->second) {
    // Origin and label must fit within the same entry: a local entry for this window does not help
    // a remote page. One fitting entry is enough.
    if (entry.origin != origin) continue;
    if (any_matches(entry.window_patterns, window_label) || any_matches(entry.webview_patterns, webview_label)) {
      return {};
    }
  }
  return refused();
}

Result<std::vector<std::string>> AccessList::fs_scope_patterns(const plumea_lib::AppHandle& app) const {
  static const std::pair<std::string_view, UserDir> variables[] = {
      // Longest first, so $APPLOCALDATA is not read as $APPLOG or $APPDATA.
      {"$APPLOCALDATA", UserDir::local_data}, {"$APPCONFIG", UserDir::config}, {"$APPCACHE", UserDir::cache},
      {"$APPDATA", UserDir::data},           {"$APPLOG", UserDir::log},
  };
  std::vector<std::string> patterns;
  for (const auto& pattern : m_fs_allow) {
    std::string resolved = pattern;
    for (const auto& [variable, which] : variables) {
      if (!std::string_view(pattern).starts_with(variable)) continue;
      auto dir = app.user_dir(which);
      if (!dir) return fail(fmt::format("Unable to find the folder of {}: {}", variable, dir.error()));
      std::string base = glob_escape(dir->lexically_normal().native());
      while (base.size() > 1 && base.back() == '/') base.pop_back();
      resolved = base + pattern.substr(variable.size());
      break;
    }
    patterns.push_back(std::move(resolved));
  }
  return patterns;
}

Origin origin_of(std::string_view uri) {
  constexpr std::string_view local = "plumea://localhost";
  if (!uri.starts_with(local)) return Origin::remote;
  std::string_view rest = uri.substr(local.size());
  // The host must end right there: "plumea://localhost.evil" or "...:8080" is remote.
  if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#') return Origin::local;
  return Origin::remote;
}

}  // namespace plumea::shell
