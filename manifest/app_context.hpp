#pragma once
// The start-up record: everything the shell starts from. Every value is a constant of
// the program; only where the per-user folders lie follows the environment, and that
// is resolved by the shell from `ShellSettings::identifier`.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "access_list.hpp"
#include "embedded_asset_table.hpp"

namespace plumea::manifest {

struct WindowSpec {
  std::string label;
  std::string title;
  std::string page;  // entry page of the embedded files; the view opens the origin root
  bool create = true;
  int width = 0, height = 0;          // inner size when first shown, logical units
  int min_width = 0, min_height = 0;  // no maximum size
  bool centered = true;
  bool resizable = true, maximizable = true, minimizable = true, closable = true;
  bool decorated = true, visible = true, focused = true, focusable = true;
  bool native_file_drop = true;
  bool fullscreen = false, maximized = false, transparent = false;
  bool always_on_top = false, always_on_bottom = false, visible_on_all_workspaces = false;
  bool skip_taskbar = false, incognito = false, zoom_hotkeys = false, javascript_disabled = false;
};

struct SecuritySettings {
  std::optional<std::string> content_security_policy;  // none: no policy header is sent
  bool freeze_prototype = false;
  bool local_file_protocol = false;  // no serving of arbitrary local files by URL
};

struct DevServer {
  std::string scheme, host;
  int port = 0;
  std::string path;
};

struct ShellSettings {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<WindowSpec> windows;
  SecuritySettings security;
  DevServer dev_server;           // development runs only; the finished program never contacts it
  std::string frontend_dist;      // relative to the manifest folder; embedded at build time
  std::vector<std::string> bundle_icons;  // packaging only
  bool global_page_object = false;
};

struct SemanticVersion {
  unsigned major = 0, minor = 0, patch = 0;
};

struct PackageIdentity {
  std::string name;
  SemanticVersion version;
  std::string authors;
  std::string description;
  std::string package_name;
};

// Raw 8-bit RGBA rows, not an encoded picture.
struct RgbaIcon {
  int width = 0, height = 0;
  std::span<const std::uint8_t> rgba;
};

struct AppContext {
  ShellSettings settings;
  const EmbeddedAssetTable* assets = nullptr;
  std::optional<RgbaIcon> default_window_icon;
  PackageIdentity package;
  AccessListData access;

  const WindowSpec* window(std::string_view label) const {
    for (const auto& w : settings.windows)
      if (w.label == label) return &w;
    return nullptr;
  }
};

// Builds the complete record around the page files. Reads nothing from outside the
// program; a failed constant parse throws (the caller's thread reports it).
AppContext build_app_context(const EmbeddedAssetTable& assets);

// Parses "MAJOR.MINOR.PATCH"; nullopt for anything else.
std::optional<SemanticVersion> parse_semantic_version(std::string_view text);

// The program's own 32x32 RGBA icon.
RgbaIcon default_window_icon();

}  // namespace plumea::manifest
