// The window's life with the real GTK and WebKit under a virtual display: closing hides,
// the tray menu shows and quits. Run by CTest through xvfb-run and dbus-run-session.

#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <brotli/encode.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "main/app_state.hpp"
#include "main/setup.hpp"
#include "manifest/app_context.hpp"
#include "shell/shell_app.hpp"
#include "shell/shell_builder.hpp"

namespace plumea_lib {
namespace {

namespace fs = std::filesystem;
namespace shell = plumea::shell;

std::vector<std::uint8_t> compress(const std::string& raw) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(raw.size()) + 16);
  size_t size = out.size();
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(),
                        reinterpret_cast<const uint8_t*>(raw.data()), &size, out.data());
  out.resize(size);
  return out;
}

// Whether this process still has a child that has not ended (a zombie counts as ended).
bool has_running_child() {
  std::error_code error;
  for (const auto& task : fs::directory_iterator("/proc/self/task", error)) {
    std::ifstream children(task.path() / "children");
    for (int pid = 0; children >> pid;) {
      std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
      std::string line;
      std::getline(stat, line);
      const auto state = line.rfind(") ");
      if (state != std::string::npos && line.compare(state + 2, 1, "Z") != 0) return true;
    }
  }
  return false;
}

class WindowLifecycle : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/plumea-window-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_root = pattern;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
      setenv(name, (m_root / name).c_str(), 1);
    }
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "this test needs a display (xvfb-run)";
    m_index = compress("<!doctype html><html><body>test page</body></html>");
    m_table.entries["/index.html"] = std::span<const std::uint8_t>(m_index);
  }
  // WebKit's web and network processes end a moment after the objects that started them,
  // and may still write into the per-user folders (the network process records the page's
  // origin there): the folders go once they have ended, within a bound.
  void TearDown() override {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (has_running_child() && std::chrono::steady_clock::now() < until) {
      while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
      g_usleep(20'000);
    }
    fs::remove_all(m_root);
  }

  // Runs the loop until `request_exit` ends it; a safety net ends a stuck loop so the
  // test fails instead of hanging.
  static bool run_until_exit() {
    bool stuck = false;
    const guint guard = g_timeout_add_seconds(
        30, [](gpointer flag) { *static_cast<bool*>(flag) = true; gtk_main_quit(); return G_SOURCE_REMOVE; }, &stuck);
    gtk_main();
    if (!stuck) g_source_remove(guard);
    return !stuck;
  }

  fs::path m_root;
  std::vector<std::uint8_t> m_index;
  plumea::manifest::EmbeddedAssetTable m_table;
};

TEST_F(WindowLifecycle, CloseHidesShowBringsBackQuitEndsWithZero) {
  AppState state;
  shell::ShellApp app(plumea::manifest::build_app_context(m_table), nullptr, &hide_on_close);
  ASSERT_TRUE(app.create_windows().has_value());
  auto setup = setup_app(app, state);
  ASSERT_TRUE(setup.has_value()) << setup.error();

  shell::Window* main = app.window("main");
  ASSERT_NE(main, nullptr);
  GtkWindow* window = main->gtk_window();
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(window)));
  EXPECT_STREQ(gtk_window_get_title(window), "Plumea");
  EXPECT_NE(gtk_window_get_icon(window), nullptr);
  bool destroyed = false;
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer flag) { *static_cast<bool*>(flag) = true; }),
                   &destroyed);

  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    gtk_window_close(window);
    while (gtk_events_pending()) gtk_main_iteration();
    EXPECT_FALSE(destroyed) << "a close request only hides the window";
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(window)));
  }

  on_tray_menu(app, {"show"});
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(window)));
  on_tray_menu(app, {"show"});  // already visible: only focused
  on_tray_menu(app, {"unknown"});
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(window)));

  gtk_window_close(window);
  while (gtk_events_pending()) gtk_main_iteration();
  ASSERT_FALSE(gtk_widget_get_visible(GTK_WIDGET(window)));
  on_tray_menu(app, {"quit"});
  ASSERT_TRUE(run_until_exit());
  EXPECT_EQ(app.exit_status(), 0);
  EXPECT_FALSE(destroyed);
  g_signal_handlers_disconnect_by_data(window, &destroyed);

  // The tray's picture is the window icon, written as a PNG into the cache folder.
  EXPECT_TRUE(fs::exists(m_root / "XDG_CACHE_HOME" / "app.plumea.plumea" / "tray-icon.png"));
}

// The view starts loading before the plug-ins and the setup hook (the tray, the reminder worker)
// run, so they take their time while the web process starts instead of before it; both still
// run before the loop, so no call from the page finds them missing.
TEST_F(WindowLifecycle, TheViewStartsLoadingBeforeThePlugInsAndTheSetupHookRun) {
  std::vector<std::string> seen;
  const auto note = [&seen](shell::ShellApp& app, const std::string& step) {
    shell::Window* main = app.window("main");
    const char* uri = main ? webkit_web_view_get_uri(main->web_view()) : nullptr;
    seen.push_back(step + " " + (uri ? uri : "before the view"));
  };
  shell::ShellBuilder builder;
  builder.plugin({"probe", [&note](shell::ShellApp& app) -> Result<void> {
                    note(app, "plug-in");
                    return {};
                  }});
  builder.setup([&note](shell::ShellApp& app) -> Result<void> {
    note(app, "setup");
    app.request_exit(7);
    return {};
  });
  auto status = builder.run(plumea::manifest::build_app_context(m_table));
  ASSERT_TRUE(status.has_value()) << status.error();
  EXPECT_EQ(*status, 7);
  EXPECT_EQ(seen, (std::vector<std::string>{"plug-in plumea://localhost/", "setup plumea://localhost/"}));
}

TEST_F(WindowLifecycle, AFailedSetupHookEndsTheStartWithItsReason) {
  shell::ShellBuilder builder;
  builder.setup([](shell::ShellApp&) -> Result<void> { return fail("no tray today"); });
  bool exit_hook_ran = false;
  builder.on_exit([&exit_hook_ran](shell::ShellApp&) { exit_hook_ran = true; });
  auto status = builder.run(plumea::manifest::build_app_context(m_table));
  ASSERT_FALSE(status.has_value());
  EXPECT_EQ(status.error(), "the setup hook failed: no tray today");
  EXPECT_TRUE(exit_hook_ran) << "what the setup started is stopped again";
}

}  // namespace
}  // namespace plumea_lib
