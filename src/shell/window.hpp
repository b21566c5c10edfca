#pragma once
// One application window: a GTK 3 toplevel built from its manifest settings, holding the
// web view. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "lib/result.hpp"
#include "manifest/app_context.hpp"

namespace plumea::shell {

class Window;

struct WindowEvent {
  enum class Kind { close_requested };
  Kind kind;
  bool close_prevented = false;
  void prevent_close() { close_prevented = true; }
};

// Called on the main thread for every event of every window.
using WindowEventHandler = std::function<void(Window& window, WindowEvent& event)>;

class Window {
 public:
  // Builds and, when the settings say so, shows the window with `view` inside.
  static plumea_lib::Result<std::unique_ptr<Window>> create(const manifest::WindowSpec& spec,
                                                            const std::optional<manifest::RgbaIcon>& icon,
                                                            WebKitWebView* view, WindowEventHandler on_event);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  const std::string& label() const { return m_label; }
  GtkWindow* gtk_window() const { return m_window; }
  WebKitWebView* web_view() const { return m_view; }

  plumea_lib::Result<void> show();
  plumea_lib::Result<void> hide();
  plumea_lib::Result<void> focus();
  bool is_visible() const;

 private:
  Window(std::string label, GtkWindow* window, WebKitWebView* view, WindowEventHandler on_event);
  static gboolean on_delete_event(GtkWidget* widget, GdkEvent* event, gpointer self);

  std::string m_label;
  GtkWindow* m_window;
  WebKitWebView* m_view;
  WindowEventHandler m_on_event;
};

// The RGBA icon as a pixbuf (a copy of the pixels).
GdkPixbuf* pixbuf_from_icon(const manifest::RgbaIcon& icon);

}  // namespace plumea::shell
