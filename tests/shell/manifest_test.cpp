/*
 * Pins the values built into the program: its identity, the main window, the default icon, the
 * access list and the embedded host page. The builders are called directly and compared with
 * literals, so a deliberate change to such a value has to be made here too. The version parser is
 * tested with malformed input, and the asset table through the same lookup that answers a request.
 */
#include "manifest/app_context.hpp"

#include <gtest/gtest.h>

#include <set>

#include "assets/asset_lookup.hpp"

namespace plumea::manifest {
namespace {

TEST(Manifest, ProductAndMainWindow) {
  // The context stores the address of this table and not a copy, as the pointer comparison below
  // shows, so the table has to outlive ctx.
  const EmbeddedAssetTable empty;
  const auto ctx = build_app_context(empty);
  EXPECT_EQ(ctx.settings.product_name, "Plumea");
  EXPECT_EQ(ctx.settings.version, "2.5.0");
  EXPECT_EQ(ctx.settings.identifier, "app.plumea.plumea");
  EXPECT_EQ(ctx.package.name, "Plumea");
  EXPECT_EQ(ctx.package.package_name, "plumea");
  EXPECT_EQ((std::tuple{ctx.package.version.major, ctx.package.version.minor, ctx.package.version.patch}),
            (std::tuple{2u, 5u, 0u}));
  EXPECT_FALSE(ctx.settings.security.content_security_policy.has_value());
  EXPECT_EQ(ctx.assets, &empty);

  ASSERT_EQ(ctx.settings.windows.size(), 1u);
  const WindowSpec* main = ctx.window("main");
  // Stops the test when the window is missing, because the lines below dereference the pointer.
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->title, "Plumea");
  EXPECT_EQ(main->page, "index.html");
  EXPECT_TRUE(main->create);
  EXPECT_EQ((std::tuple{main->width, main->height, main->min_width, main->min_height}),
            (std::tuple{1440, 920, 1100, 700}));
  // A failure in either loop reports only the loop's line, not which flag was wrong; find it by
  // its place in the array.
  const bool on[] = {main->centered, main->resizable, main->maximizable, main->minimizable, main->closable,
                     main->decorated, main->visible,  main->focused,     main->focusable,   main->native_file_drop};
  for (bool value : on) EXPECT_TRUE(value);
  const bool off[] = {main->fullscreen,       main->maximized,  main->transparent, main->always_on_top,
                      main->always_on_bottom, main->visible_on_all_workspaces,     main->skip_taskbar,
                      main->incognito,        main->zoom_hotkeys, main->javascript_disabled};
  for (bool value : off) EXPECT_FALSE(value);
}

TEST(Manifest, DefaultIconIs32By32Rgba) {
  const auto icon = default_window_icon();
  EXPECT_EQ(icon.width, 32);
  EXPECT_EQ(icon.height, 32);
  // 32 * 32 pixels of 4 bytes make 4096. The size is asserted first because the lines below index
  // into the data.
  ASSERT_EQ(icon.rgba.size(), 4096u);
  EXPECT_EQ(icon.rgba[3], 0) << "corners are transparent";
  // Row 16, column 8: (16 * 32 + 8) * 4 = 2080, so the alpha byte read below is at 2083. It must
  // be fully opaque, unlike the corner.
  const size_t centre = (16 * 32 + 8) * 4;
  EXPECT_EQ(icon.rgba[centre + 3], 0xff);
}

TEST(Manifest, SemanticVersionParsesOnlyThreeNumbers) {
  EXPECT_TRUE(parse_semantic_version("2.5.0").has_value());
  // Exactly three numeric parts are accepted: a missing, extra or empty part, a prefix or a suffix
  // each makes the parse fail.
  for (const char* bad : {"2.5", "2.5.0.1", "2.5.x", "", "v2.5.0", "2..0", "2.5.0-beta"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(parse_semantic_version(bad).has_value());
  }
}

TEST(Manifest, AccessListGrantsOnlyMainAndTheFiveFolders) {
  const auto access = build_access_list();
  EXPECT_EQ(access.window_label, "main");
  const std::set<std::string> patterns(access.fs_allow_patterns.begin(), access.fs_allow_patterns.end());
  EXPECT_EQ(patterns.size(), 10u);
  for (const char* folder : {"$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPCACHE", "$APPLOG"}) {
    EXPECT_TRUE(patterns.count(folder));
    EXPECT_TRUE(patterns.count(std::string(folder) + "/**"));
  }
  EXPECT_TRUE(access.fs_deny_patterns.empty());
  const std::set<std::string> ops(access.allowed_operations.begin(), access.allowed_operations.end());
  EXPECT_TRUE(ops.count("shell.path.join"));
  EXPECT_TRUE(ops.count("shell.dialog.open"));
  EXPECT_TRUE(ops.count("shell.print.to_pdf"));
  EXPECT_FALSE(ops.count("shell.window.set_title"));
}

// The table compiled into this build always holds the host document.
TEST(EmbeddedAssets, HoldTheHostDocument) {
  const auto& table = embedded_asset_table();
  const auto response = plumea::shell::answer_asset_request(table, "plumea://localhost/");
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.content_type, "text/html");
  EXPECT_NE(response.body.find("<title>Plumea</title>"), std::string::npos);
  // The two images are optional in the table. When both are present, equal data pointers mean that
  // the two paths share one copy of the bytes.
  if (table.entries.count("/logo.png") && table.entries.count("/favicon.png")) {
    EXPECT_EQ(table.entries.at("/logo.png").data(), table.entries.at("/favicon.png").data());
  }
}

}  // namespace
}  // namespace plumea::manifest
