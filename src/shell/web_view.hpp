#pragma once
// The web context and the web views: persistent page storage in a dot-named folder of
// the data folder, the plumea:// scheme, and a navigation policy that keeps every view
// on the embedded origin. Main thread only.

#include <filesystem>

#include <webkit2/webkit2.h>

#include "lib/result.hpp"
#include "manifest/app_context.hpp"

namespace plumea::shell {

struct WebStorageFolders {
  std::filesystem::path data;   // local storage, IndexedDB
  std::filesystem::path cache;
};

// A new context serving `table`. Automation, when wanted, is enabled by the caller.
WebKitWebContext* create_web_context(const manifest::EmbeddedAssetTable& table, const WebStorageFolders& folders);

// A new view with its own content manager (so a message identifies its view), the
// navigation policy installed, not yet loaded. Floating reference, as GTK widgets are.
WebKitWebView* create_web_view(WebKitWebContext* context, const manifest::WindowSpec& spec, bool automated,
                               WebKitUserContentManager** manager_out);

// Where a navigation may go: stay on the embedded origin, hand off to the system's
// browser (http, https, mailto), or nowhere.
enum class NavigationVerdict { allow, open_externally, refuse };
NavigationVerdict judge_navigation(const char* uri, bool user_initiated_link);

}  // namespace plumea::shell
