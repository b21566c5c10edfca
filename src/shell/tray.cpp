/*
 * Puts an icon with a menu into the desktop's indicator area through a C library found at run
 * time, so the program still starts where none is installed. Creation resolves the library's
 * functions, builds the GTK menu, writes the picture to disk and then hands both to a new
 * indicator. A click travels back from GTK through a static callback, which reads the id stored on
 * the item and passes it to the handler.
 */
#include "tray.hpp"

#include <dlfcn.h>

#include <fmt/format.h>

#include "window.hpp"

namespace plumea::shell {

namespace fs = std::filesystem;

namespace {

// The part of the indicator library's C interface that we call.
struct IndicatorApi {
  void* (*create)(const char* id, const char* icon_name, int category) = nullptr;
  void (*set_status)(void* indicator, int status) = nullptr;
  void (*set_menu)(void* indicator, GtkMenu* menu) = nullptr;
  void (*set_icon_full)(void* indicator, const char* icon_name, const char* description) = nullptr;
  void (*set_title)(void* indicator, const char* title) = nullptr;
};

constexpr int category_application_status = 0;
constexpr int status_active = 1;

// `Fn` is deduced from the slot, so the cast takes the exact signature declared in the table.
template <class Fn>
bool bind(void* library, const char* symbol, Fn& slot) {
  slot = reinterpret_cast<Fn>(dlsym(library, symbol));
  return slot != nullptr;
}

// Loaded once and kept for the whole run: the indicator object lives as long.
const IndicatorApi* indicator_api() {
  // The static initialiser runs once, and its result is kept even when it is null: after a failed
  // search, later calls do not look again.
  static const IndicatorApi* api = [] () -> const IndicatorApi* {
    for (const char* name : {"libayatana-appindicator3.so.1", "libappindicator3.so.1"}) {
      // RTLD_NOW resolves the library's own symbols here, so one with missing dependencies fails
      // at this point and the next name is tried.
      void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
      if (!library) continue;
      auto* loaded = new IndicatorApi;
      if (bind(library, "app_indicator_new", loaded->create) &&
          bind(library, "app_indicator_set_status", loaded->set_status) &&
          bind(library, "app_indicator_set_menu", loaded->set_menu) &&
          bind(library, "app_indicator_set_icon_full", loaded->set_icon_full)) {
        // Without this symbol the slot stays null, so callers must test `set_title` before using
        // it.
        bind(library, "app_indicator_set_title", loaded->set_title);  // optional
        return loaded;
      }
      delete loaded;
      dlclose(library);
    }
    return nullptr;
  }();
  return api;
}

// The file name is fixed, so a later icon written to the same folder replaces the earlier picture.
plumea_lib::Result<fs::path> write_icon_png(const manifest::RgbaIcon& icon, const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return plumea_lib::fail(fmt::format("cannot create {}: {}", folder.string(), ec.message()));
  const auto file = folder / "tray-icon.png";
  g_autoptr(GdkPixbuf) pixbuf = pixbuf_from_icon(icon);
  g_autoptr(GError) error = nullptr;
  if (!gdk_pixbuf_save(pixbuf, file.c_str(), "png", &error, nullptr)) {
    return plumea_lib::fail(fmt::format("cannot write {}: {}", file.string(), error->message));
  }
  return file;
}

}  // namespace

plumea_lib::Result<MenuItem> create_menu_item(std::string id, std::string text, bool enabled,
                                              std::optional<std::string> accelerator) {
  if (id.empty()) return plumea_lib::fail(std::string("a menu item needs an id"));
  return MenuItem{std::move(id), std::move(text), enabled, std::move(accelerator)};
}

plumea_lib::Result<Menu> create_menu(std::vector<MenuItem> items) { return Menu{std::move(items)}; }

plumea_lib::Result<std::unique_ptr<TrayIcon>> TrayIcon::create(const std::string& tray_id, const Menu& menu,
                                                               const std::string& tooltip,
                                                               const std::optional<manifest::RgbaIcon>& image,
                                                               const fs::path& icon_folder, MenuHandler on_menu) {
  const IndicatorApi* api = indicator_api();
  if (!api) return plumea_lib::fail(std::string(indicator_load_failure));

  // The items' signal handlers keep this raw address. It stays valid when the owning pointer is
  // moved out to the caller.
  std::unique_ptr<TrayIcon> tray(new TrayIcon);
  tray->m_on_menu = std::move(on_menu);
  // A new widget's reference is floating; sinking it makes this object an owner, which the
  // destructor's unref balances.
  tray->m_menu = GTK_WIDGET(g_object_ref_sink(gtk_menu_new()));
  for (const auto& item : menu.items) {
    GtkWidget* widget = gtk_menu_item_new_with_label(item.text.c_str());
    gtk_widget_set_sensitive(widget, item.enabled);
    // The item owns this copy of the id and frees it with g_free, so `menu` need not outlive the
    // call.
    g_object_set_data_full(G_OBJECT(widget), "plumea-menu-id", g_strdup(item.id.c_str()), g_free);
    g_signal_connect(widget, "activate", G_CALLBACK(&TrayIcon::on_activate), tray.get());
    gtk_menu_shell_append(GTK_MENU_SHELL(tray->m_menu), widget);
  }
  // Indicators export the items' visibility as it is when the menu is handed over.
  gtk_widget_show_all(tray->m_menu);

  std::string icon_file;
  if (image) {
    auto written = write_icon_png(*image, icon_folder);
    if (written) {
      icon_file = written->string();
    } else {
      // A picture that cannot be written costs only the picture: the tray is still created with
      // its menu.
      std::fprintf(stderr, "plumea: the tray icon has no picture: %s\n", written.error().c_str());
    }
  }

  tray->m_indicator = api->create(tray_id.c_str(), icon_file.c_str(), category_application_status);
  // An early return here destroys `tray`, whose destructor releases the menu already built and
  // skips the null indicator.
  if (!tray->m_indicator) return plumea_lib::fail(std::string("the indicator library could not create the tray icon"));
  if (!icon_file.empty()) api->set_icon_full(tray->m_indicator, icon_file.c_str(), tooltip.c_str());
  if (api->set_title) api->set_title(tray->m_indicator, tooltip.c_str());
  api->set_menu(tray->m_indicator, GTK_MENU(tray->m_menu));
  api->set_status(tray->m_indicator, status_active);
  return tray;
}

TrayIcon::~TrayIcon() {
  if (m_menu) {
    // Destroying the menu also destroys its items and disconnects their handlers, which point at
    // this object, even if something else still holds a reference to the menu.
    gtk_widget_destroy(m_menu);
    g_object_unref(m_menu);
  }
  if (m_indicator) g_object_unref(m_indicator);
}

void TrayIcon::on_activate(GtkMenuItem* item, gpointer self) {
  auto* tray = static_cast<TrayIcon*>(self);
  const auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "plumea-menu-id"));
  try {
    if (tray->m_on_menu && id) tray->m_on_menu(MenuEvent{id});
  } catch (...) {
    // Nothing may unwind into GTK.
  }
}

}  // namespace plumea::shell
