#include "access_list.hpp"

namespace plumea::manifest {

AccessListData build_access_list() {
  AccessListData list;
  list.window_label = "main";
  // The resolved allow list: 138 operations, each only for the window `main` on the
  // embedded origin (the bridge checks both before the list is consulted).
  list.allowed_operations = {
      // application: name, version, identifier, shell version, package kind, app-event listeners,
      // the quit handshake
      "shell.app.get_name", "shell.app.get_version", "shell.app.get_identifier",
      "shell.app.get_shell_version", "shell.app.get_bundle_type", "shell.app.register_listener",
      "shell.app.remove_listener", "shell.app.ready_to_quit", "shell.app.writing_before_quit",
      "shell.app.stay_open",
      // events: emit to all or one target, listen, stop listening
      "shell.event.emit", "shell.event.emit_to", "shell.event.listen", "shell.event.unlisten",
      // images: from encoded bytes, a file or raw pixels; pixels and size
      "shell.image.from_bytes", "shell.image.from_path", "shell.image.new", "shell.image.rgba",
      "shell.image.size",
      // menus: every menu operation
      "shell.menu.new", "shell.menu.create_default", "shell.menu.append", "shell.menu.prepend",
      "shell.menu.insert", "shell.menu.remove", "shell.menu.remove_at", "shell.menu.items", "shell.menu.get",
      "shell.menu.text", "shell.menu.set_text", "shell.menu.is_enabled", "shell.menu.set_enabled",
      "shell.menu.is_checked", "shell.menu.set_checked", "shell.menu.set_accelerator", "shell.menu.set_icon",
      "shell.menu.set_native_icon", "shell.menu.set_as_app_menu", "shell.menu.set_as_window_menu",
      "shell.menu.set_as_help_menu", "shell.menu.popup",
      // paths
      "shell.path.basename", "shell.path.dirname", "shell.path.extname", "shell.path.is_absolute",
      "shell.path.join", "shell.path.normalize", "shell.path.resolve", "shell.path.resolve_directory",
      // resources: close a handle
      "shell.resources.close",
      // tray icons
      "shell.tray.new", "shell.tray.get_by_id", "shell.tray.remove_by_id", "shell.tray.set_icon",
      "shell.tray.set_icon_as_template", "shell.tray.set_menu", "shell.tray.set_title",
      "shell.tray.set_tooltip", "shell.tray.set_visible", "shell.tray.set_temp_dir_path",
      "shell.tray.set_show_menu_on_left_click",
      // web views: list, position and size, developer tools
      "shell.webview.list", "shell.webview.position", "shell.webview.size", "shell.webview.toggle_devtools",
      // windows: read-only properties, monitors, cursor, toggle maximize (nothing that moves, resizes, retitles, closes or creates a window)
      "shell.window.list", "shell.window.available_monitors", "shell.window.current_monitor",
      "shell.window.primary_monitor", "shell.window.monitor_from_point", "shell.window.cursor_position",
      "shell.window.inner_position", "shell.window.outer_position", "shell.window.inner_size",
      "shell.window.outer_size", "shell.window.scale_factor", "shell.window.theme", "shell.window.title",
      "shell.window.is_focused", "shell.window.is_visible", "shell.window.is_decorated",
      "shell.window.is_resizable", "shell.window.is_closable", "shell.window.is_enabled",
      "shell.window.is_always_on_top", "shell.window.is_fullscreen", "shell.window.is_maximized",
      "shell.window.is_minimized", "shell.window.is_maximizable", "shell.window.is_minimizable",
      "shell.window.toggle_maximize",
      // dialogs
      "shell.dialog.ask", "shell.dialog.confirm", "shell.dialog.message", "shell.dialog.open",
      "shell.dialog.save",
      // notifications
      "shell.notification.notify", "shell.notification.batch", "shell.notification.cancel",
      "shell.notification.cancel_all", "shell.notification.get_active", "shell.notification.get_pending",
      "shell.notification.remove_active", "shell.notification.remove_all_active",
      "shell.notification.is_permission_granted", "shell.notification.request_permission",
      "shell.notification.permission_state", "shell.notification.create_channel",
      "shell.notification.delete_channel", "shell.notification.list_channels",
      "shell.notification.register_action_types", "shell.notification.register_listener",
      // file system (every path also passes the file-system scope)
      "shell.fs.open", "shell.fs.create", "shell.fs.read", "shell.fs.write", "shell.fs.seek",
      "shell.fs.truncate", "shell.fs.ftruncate", "shell.fs.fstat", "shell.fs.stat", "shell.fs.lstat",
      "shell.fs.size", "shell.fs.exists", "shell.fs.read_file", "shell.fs.write_file",
      "shell.fs.read_text_file", "shell.fs.write_text_file", "shell.fs.read_text_file_lines",
      "shell.fs.read_text_file_lines_next", "shell.fs.read_dir", "shell.fs.mkdir", "shell.fs.remove",
      "shell.fs.rename", "shell.fs.copy_file", "shell.fs.watch", "shell.fs.unwatch",
      // printing: the page's HTML into a PDF file (its path also passes the file-system scope)
      "shell.print.to_pdf",
  };
  for (const char* folder : {"$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPCACHE", "$APPLOG"}) {
    list.fs_allow_patterns.emplace_back(folder);
    list.fs_allow_patterns.emplace_back(std::string(folder) + "/**");
  }
  return list;
}

}  // namespace plumea::manifest
