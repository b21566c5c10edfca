/*
 * Builds the start-up record from constants in the code and a caller-supplied table of page files.
 * The product version is written once as text: the settings keep that text, while the package
 * identity gets the numbers parsed from it, so the two cannot disagree. Text that does not parse
 * stops the build with an exception before a record is returned.
 */
#include "app_context.hpp"

#include <charconv>
#include <stdexcept>

namespace plumea::manifest {

namespace {

constexpr const char* product_version = "2.5.0";

WindowSpec main_window_spec() {
  WindowSpec w;
  w.label = "main";
  w.title = "Plumea";
  w.page = "index.html";
  w.width = 1440;
  w.height = 920;
  w.min_width = 1100;
  w.min_height = 700;
  return w;  // the switches default to the window's settings
}

ShellSettings shell_settings() {
  ShellSettings s;
  s.product_name = "Plumea";
  s.version = product_version;
  s.identifier = "app.plumea.plumea";
  s.windows = {main_window_spec()};
  s.dev_server = {"http", "127.0.0.1", 3489, "/"};
  s.frontend_dist = "../dist";
  s.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                    "icons/icon.png",  "icons/icon.icns",   "icons/icon.ico"};
  return s;
}

}  // namespace

std::optional<SemanticVersion> parse_semantic_version(std::string_view text) {
  unsigned parts[3] = {};
  const char* cursor = text.data();
  const char* end = text.data() + text.size();
  // The cursor moves through number, dot, number, dot, number and must finish exactly at the end.
  // "2.5.0" gives 2, 5 and 0; "2.5" fails at the missing second dot, and "2.5.0-rc" on its
  // leftover text.
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (cursor == end || *cursor != '.') return std::nullopt;
      ++cursor;
    }
    auto [next, ec] = std::from_chars(cursor, end, parts[i]);
    if (ec != std::errc{} || next == cursor) return std::nullopt;
    cursor = next;
  }
  if (cursor != end) return std::nullopt;
  return SemanticVersion{parts[0], parts[1], parts[2]};
}

AppContext build_app_context(const EmbeddedAssetTable& assets) {
  AppContext ctx;
  ctx.settings = shell_settings();

  auto version = parse_semantic_version(product_version);
  if (!version) throw std::logic_error("the product version is not a semantic version");
  ctx.package = {"Plumea", *version, "The Plumea developers",
                 "Markdown notes with to-do reminders and an AI assistant", "plumea"};

  ctx.access = build_access_list();
  ctx.default_window_icon = default_window_icon();
  // Only the address is kept, so the table must outlive the record.
  ctx.assets = &assets;
  return ctx;
}

}  // namespace plumea::manifest
