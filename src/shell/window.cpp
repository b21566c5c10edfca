/*
 * Builds a GTK toplevel around a web view from manifest settings and passes close requests to a
 * handler. create configures the bare GtkWindow first and then gives it to a Window, which holds
 * one reference and destroys the widget when it goes away. The delete-event signal carries the
 * Window's own address, so the object must stay where it is and be disconnected before it is
 * freed.
 */
#include "window.hpp"

#include <fmt/format.h>

namespace plumea::shell {

GdkPixbuf* pixbuf_from_icon(const manifest::RgbaIcon& icon) {
  // g_bytes_new copies the pixels and the pixbuf keeps its own reference to that copy, so the icon
  // may go away afterwards. Rows are packed without padding: a 32 by 32 icon has 128 bytes a row
  // and needs 4096 in all.
  g_autoptr(GBytes) bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
  return gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height, icon.width * 4);
}

Window::Window(std::string label, GtkWindow* window, WebKitWebView* view, WindowEventHandler on_event)
    : m_label(std::move(label)), m_window(window), m_view(view), m_on_event(std::move(on_event)) {
  g_signal_connect(m_window, "delete-event", G_CALLBACK(&Window::on_delete_event), this);
}

Window::~Window() {
  // Disconnecting comes first so that no signal can reach this object while it is torn down. The
  // reference is dropped last, which keeps m_window valid through the destroy call.
  g_signal_handlers_disconnect_by_data(m_window, this);
  gtk_widget_destroy(GTK_WIDGET(m_window));
  g_object_unref(m_window);
}

plumea_lib::Result<std::unique_ptr<Window>> Window::create(const manifest::WindowSpec& spec,
                                                           const std::optional<manifest::RgbaIcon>& icon,
                                                           WebKitWebView* view, WindowEventHandler on_event) {
  GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (!widget) return plumea_lib::fail(fmt::format("the toolkit could not create the window {}", spec.label));
  // GTK holds its own reference to a toplevel; this one is ours, given back in the destructor.
  auto* window = GTK_WINDOW(g_object_ref_sink(widget));

  gtk_window_set_title(window, spec.title.c_str());
  gtk_window_set_default_size(window, spec.width, spec.height);
  GdkGeometry limits{};
  limits.min_width = spec.min_width;
  limits.min_height = spec.min_height;
  gtk_window_set_geometry_hints(window, nullptr, &limits, GDK_HINT_MIN_SIZE);
  if (spec.centered) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  gtk_window_set_resizable(window, spec.resizable);
  gtk_window_set_decorated(window, spec.decorated);
  gtk_window_set_deletable(window, spec.closable);
  gtk_window_set_skip_taskbar_hint(window, spec.skip_taskbar);
  gtk_window_set_skip_pager_hint(window, spec.skip_taskbar);
  gtk_window_set_keep_above(window, spec.always_on_top);
  gtk_window_set_keep_below(window, spec.always_on_bottom);
  gtk_window_set_accept_focus(window, spec.focusable);
  gtk_window_set_focus_on_map(window, spec.focused);
  // GTK 3 has no setter for either button alone, so one false setting is enough to ask for the
  // dialog hint, and the window manager decides what that removes.
  if (!spec.maximizable || !spec.minimizable) gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
  if (spec.visible_on_all_workspaces) gtk_window_stick(window);
  if (icon) {
    g_autoptr(GdkPixbuf) pixbuf = pixbuf_from_icon(*icon);
    gtk_window_set_icon(window, pixbuf);
  }

  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  if (spec.maximized) gtk_window_maximize(window);
  if (spec.fullscreen) gtk_window_fullscreen(window);

  std::unique_ptr<Window> result(new Window(spec.label, window, view, std::move(on_event)));
  if (spec.visible) {
    gtk_widget_show_all(widget);
    if (spec.focused) gtk_window_present(window);
  } else {
    // show() later reveals only the toplevel, so the view is made visible now; otherwise the
    // window would come up empty.
    gtk_widget_show(GTK_WIDGET(view));
  }
  return result;
}

plumea_lib::Result<void> Window::show() {
  gtk_widget_show(GTK_WIDGET(m_window));
  return {};
}

plumea_lib::Result<void> Window::hide() {
  gtk_widget_hide(GTK_WIDGET(m_window));
  return {};
}

plumea_lib::Result<void> Window::focus() {
  gtk_window_present(m_window);
  return {};
}

bool Window::is_visible() const { return gtk_widget_get_visible(GTK_WIDGET(m_window)); }

gboolean Window::on_delete_event(GtkWidget*, GdkEvent*, gpointer self) {
  auto* window = static_cast<Window*>(self);
  WindowEvent event{WindowEvent::Kind::close_requested};
  try {
    if (window->m_on_event) window->m_on_event(*window, event);
  } catch (...) {
    // An exception must not unwind through GTK; the close goes ahead as if unhandled.
  }
  // TRUE stops GTK's default handling and keeps the window open; FALSE lets GTK destroy the
  // widget.
  return event.close_prevented ? TRUE : FALSE;
}

}  // namespace plumea::shell
