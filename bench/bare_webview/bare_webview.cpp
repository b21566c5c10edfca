// The yardstick for the bridge benchmark: a plain WebKitGTK window whose page
// reaches one script-message handler with reply in the default script world,
// answering each message with the string it got. Nothing else sits on the path,
// so a round trip here is the floor any bridge built on the same API can reach.
//
// It accepts WebDriver automation unconditionally (it is a benchmark tool, never
// shipped) so the benchmark drives it and the real program the same way.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>

namespace {

constexpr const char* kHandlerName = "bare";
constexpr const char* kPage =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>bare</title></head>"
    "<body><p>bare round trip</p></body></html>";

GtkWidget* g_window = nullptr;
WebKitWebView* g_view = nullptr;

gboolean on_message_with_reply(WebKitUserContentManager*, JSCValue* value,
                               WebKitScriptMessageReply* reply, gpointer) {
  // Echo the text back: the page sends one JSON string, as our bridge does.
  char* text = jsc_value_to_string(value);
  JSCValue* answer = jsc_value_new_string(jsc_value_get_context(value), text);
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  g_free(text);
  return TRUE;
}

WebKitWebView* make_view(WebKitWebContext* context, bool automated) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-with-reply-received::bare",
                   G_CALLBACK(on_message_with_reply), nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandlerName,
                                                                         nullptr);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content,
                                            "is-controlled-by-automation", automated, nullptr));
  g_object_unref(content);
  return view;
}

void show_view(WebKitWebView* view) {
  g_view = view;
  gtk_container_add(GTK_CONTAINER(g_window), GTK_WIDGET(view));
  g_signal_connect(view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer) { gtk_main_quit(); }),
                   nullptr);
  webkit_web_view_load_html(view, kPage, "http://bare.localhost/");
  gtk_widget_show_all(g_window);
}

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer context) {
  if (g_view == nullptr) show_view(make_view(WEBKIT_WEB_CONTEXT(context), true));
  return g_view;
}

void on_automation_started(WebKitWebContext* context, WebKitAutomationSession* session, gpointer) {
  auto* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "bare-webview");
  webkit_application_info_set_version(info, 1, 0, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), context);
}

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "bare_webview: cannot open a display\n");
    return 101;
  }
  WebKitWebContext* context = webkit_web_context_new();
  const bool automated = g_getenv("WEBKIT_INSPECTOR_SERVER") != nullptr;
  webkit_web_context_set_automation_allowed(context, automated);
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), nullptr);

  g_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(g_window), 800, 600);
  g_signal_connect(g_window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  // Without a driver the window shows the page at once (handy to look at by hand).
  if (!automated) show_view(make_view(context, false));

  gtk_main();
  g_object_unref(context);
  return 0;
}
