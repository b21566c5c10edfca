#pragma once
// WebDriver automation, for the end-to-end tests only: switched on by
// PLUMEA_AUTOMATION=1. Without it the inspector variables are removed from the
// environment before any web context exists, so no inspector port can open.

#include <functional>

#include <webkit2/webkit2.h>

namespace plumea::shell {

bool automation_requested();

// Unsets WEBKIT_INSPECTOR_SERVER and WEBKIT_INSPECTOR_HTTP_SERVER unless automation is on.
void close_inspector_unless_automated();

// Allows automation on `context` and answers each session with the view `main_view()`
// gives (our main window's view), naming the browser "plumea" 2.5.0.
void enable_automation(WebKitWebContext* context, std::function<WebKitWebView*()> main_view);

}  // namespace plumea::shell
