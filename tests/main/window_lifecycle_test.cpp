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

// The tray and the background workers wait for the page: the work handed to
// run_after_first_load runs once, after the main view's load, and a reload does not run it again.
TEST_F(WindowLifecycle, WorkAfterTheFirstLoadRunsOnceWhenThePageHasLoaded) {
  shell::ShellApp app(plumea::manifest::build_app_context(m_table), nullptr, &hide_on_close);
  ASSERT_TRUE(app.create_windows().has_value());
  int runs = 0;
  app.run_after_first_load([&runs] {
    ++runs;
    gtk_main_quit();
  });
  EXPECT_EQ(runs, 0) << "nothing runs before the loop";
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(run_until_exit());
  EXPECT_EQ(runs, 1);
  EXPECT_LT(std::chrono::steady_clock::now() - started, shell::ShellApp::first_load_wait)
      << "the page's load, not the time limit, ran it";

  WebKitWebView* view = app.window("main")->web_view();
  bool reloaded = false;
  const gulong handler = g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer flag) {
    if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(flag) = true;
  }), &reloaded);
  webkit_web_view_reload(view);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!reloaded && std::chrono::steady_clock::now() < until) g_main_context_iteration(nullptr, TRUE);
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
  g_signal_handler_disconnect(view, handler);
  ASSERT_TRUE(reloaded);
  EXPECT_EQ(runs, 1);
}

// A call from the page may need what the deferred work starts (the tray, the reminder worker):
// the work runs before the first call is handled, even while the page is still loading.
TEST_F(WindowLifecycle, WorkAfterTheFirstLoadRunsBeforeThePagesFirstCall) {
  m_index = compress(
      "<!doctype html><html><body>calling<script>window.__plumeaShell.invoke('first_call', {});</script>"
      "</body></html>");
  m_table.entries["/index.html"] = std::span<const std::uint8_t>(m_index);
  std::vector<std::string> order;
  shell::ShellApp app(
      plumea::manifest::build_app_context(m_table),
      [&order](const std::string& name, bridge::Payload, AppHandle&, shell::Responder respond) {
        order.push_back(name);
        respond(Json());
        gtk_main_quit();
        return true;
      },
      &hide_on_close);
  ASSERT_TRUE(app.create_windows().has_value());
  app.run_after_first_load([&order] { order.push_back("work"); });
  ASSERT_TRUE(run_until_exit());
  EXPECT_EQ(order, (std::vector<std::string>{"work", "first_call"}));
}

// A page that never finishes loading still gets its tray (the way to quit it) once the wait is over.
TEST_F(WindowLifecycle, WorkAfterTheFirstLoadRunsWhenNoLoadEverFinishes) {
  shell::ShellApp app(plumea::manifest::build_app_context(m_table), nullptr, &hide_on_close);
  int runs = 0;
  app.run_after_first_load([&runs] {
    ++runs;
    gtk_main_quit();
  });
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(run_until_exit());
  EXPECT_EQ(runs, 1);
  EXPECT_GE(std::chrono::steady_clock::now() - started, shell::ShellApp::first_load_wait);
}

}  // namespace
}  // namespace plumea_lib
