#include "web_view.hpp"

#include <cstdio>
#include <string_view>

#include "origin.hpp"
#include "scheme_handler.hpp"

namespace plumea::shell {

namespace {

void open_externally(const char* uri) {
  g_autoptr(GError) error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri, nullptr, &error)) {
    std::fprintf(stderr, "plumea: could not open %s: %s\n", uri, error->message);
  }
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;  // responses: the default handling
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const bool new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
  const bool link = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED ||
                    webkit_navigation_action_is_user_gesture(action);

  // A new window never opens inside the program, even for an address of our own.
  const auto verdict = judge_navigation(uri, link || new_window);
  if (verdict == NavigationVerdict::allow && !new_window) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  webkit_policy_decision_ignore(decision);
  if (verdict == NavigationVerdict::open_externally) open_externally(uri);
  return TRUE;
}

// A crashed page would leave the window blank until the user restarts; start it again
// at the address it had. Its data is on disk, and the page starts up from there.
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer) {
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  const bool memory = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT;
  std::fprintf(stderr, "plumea: the page's web process %s; reloading\n",
               memory ? "went past its memory limit" : "ended unexpectedly");
  webkit_web_view_reload(view);
}

}  // namespace

NavigationVerdict judge_navigation(const char* uri, bool user_initiated_link) {
  if (!uri) return NavigationVerdict::refuse;
  if (is_embedded_address(uri)) return NavigationVerdict::allow;
  const std::string_view text(uri);
  if (text == "about:blank" || text == "about:srcdoc") return NavigationVerdict::allow;
  // Files the page itself makes (downloads of its own blobs) keep the embedded origin.
  if (text.starts_with("blob:") && is_embedded_address(text.substr(5))) return NavigationVerdict::allow;
  if (user_initiated_link && may_open_externally(text)) return NavigationVerdict::open_externally;
  return NavigationVerdict::refuse;
}

WebKitWebContext* create_web_context(const manifest::EmbeddedAssetTable& table, const WebStorageFolders& folders) {
  g_autoptr(WebKitWebsiteDataManager) data_manager = webkit_website_data_manager_new(
      "base-data-directory", folders.data.c_str(), "base-cache-directory", folders.cache.c_str(), nullptr);
  auto* context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data_manager, nullptr));
  register_page_scheme(context, table);
  return context;
}

WebKitWebView* create_web_view(WebKitWebContext* context, const manifest::WindowSpec& spec, bool automated,
                               WebKitUserContentManager** manager_out) {
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_javascript(settings, !spec.javascript_disabled);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  if (automated) {
    webkit_settings_set_enable_developer_extras(settings, TRUE);
    // Under test the page's console messages join the program's output, where the
    // end-to-end harness shows them beside a failing case.
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
  }

  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings,
                                            "user-content-manager", manager, "is-controlled-by-automation",
                                            automated ? TRUE : FALSE, nullptr));
  g_object_unref(settings);
  g_signal_connect(view, "decide-policy", G_CALLBACK(&on_decide_policy), nullptr);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(&on_web_process_terminated), nullptr);
  *manager_out = manager;  // the caller keeps this reference
  return view;
}

}  // namespace plumea::shell
