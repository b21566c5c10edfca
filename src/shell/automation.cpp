/*
 * Connects WebDriver sessions to the application's own view. enable_automation listens for new
 * sessions on the context, and the handler for each one names the application and connects its
 * request for a view to the same stored callback.
 */
#include "automation.hpp"

#include <cstdlib>
#include <string_view>

namespace plumea::shell {

namespace {

using ViewSource = std::function<WebKitWebView*()>;

// The callback runs at each request, so it supplies the view current at that moment.
WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer source) {
  return (*static_cast<ViewSource*>(source))();
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer source) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "plumea");
  // WebKit prints a version whose last part is 0 without it: sessions report "2.5".
  webkit_application_info_set_version(info, 2, 5, 0);
  webkit_automation_session_set_application_info(session, info);
  // Gives up only the reference from webkit_application_info_new.
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(&on_create_web_view), source);
}

}  // namespace

bool automation_requested() {
  const char* value = std::getenv("PLUMEA_AUTOMATION");
  // Only the exact value "1" counts; unset, empty or "true" leaves automation off.
  return value && std::string_view(value) == "1";
}

void close_inspector_unless_automated() {
  if (automation_requested()) return;
  g_unsetenv("WEBKIT_INSPECTOR_SERVER");
  g_unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER");
}

void enable_automation(WebKitWebContext* context, std::function<WebKitWebView*()> main_view) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  // Lives as long as the context: the whole run.
  auto* source = new ViewSource(std::move(main_view));
  g_signal_connect(context, "automation-started", G_CALLBACK(&on_automation_started), source);
}

}  // namespace plumea::shell
