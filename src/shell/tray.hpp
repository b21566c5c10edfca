#pragma once
// The tray icon and its menu, on the desktop's indicator library loaded at run time
// (libayatana-appindicator3, then libappindicator3). Main thread only.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "lib/result.hpp"
#include "manifest/app_context.hpp"

namespace plumea::shell {

struct MenuItem {
  std::string id;
  std::string text;
  bool enabled = true;
  std::optional<std::string> accelerator;
};

struct Menu {
  std::vector<MenuItem> items;
};

struct MenuEvent {
  std::string id;
};

plumea_lib::Result<MenuItem> create_menu_item(std::string id, std::string text, bool enabled,
                                              std::optional<std::string> accelerator);
plumea_lib::Result<Menu> create_menu(std::vector<MenuItem> items);

inline constexpr const char* indicator_load_failure =
    "Failed to load ayatana-appindicator3 or appindicator3 dynamic library";

class TrayIcon {
 public:
  using MenuHandler = std::function<void(const MenuEvent&)>;

  // `icon_folder` receives the picture as a PNG file, since indicators take a file.
  static plumea_lib::Result<std::unique_ptr<TrayIcon>> create(const std::string& tray_id, const Menu& menu,
                                                              const std::string& tooltip,
                                                              const std::optional<manifest::RgbaIcon>& image,
                                                              const std::filesystem::path& icon_folder,
                                                              MenuHandler on_menu);
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

 private:
  TrayIcon() = default;
  static void on_activate(GtkMenuItem* item, gpointer self);

  void* m_indicator = nullptr;
  GtkWidget* m_menu = nullptr;
  MenuHandler m_on_menu;
};

}  // namespace plumea::shell
