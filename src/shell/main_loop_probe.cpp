#include "main_loop_probe.hpp"

#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace plumea::shell {

namespace {

constexpr guint tick_ms = 5;
// Lateness below this is the loop's own jitter, not a hold worth a line.
constexpr double reported_ms = 4.0;

gboolean on_tick(gpointer data) {
  auto* last_us = static_cast<gint64*>(data);
  const gint64 now_us = g_get_monotonic_time();
  const double late_ms = static_cast<double>(now_us - *last_us) / 1000.0 - tick_ms;
  if (late_ms > reported_ms) std::fprintf(stderr, "plumea: main loop held %.1f ms\n", late_ms);
  *last_us = now_us;
  return G_SOURCE_CONTINUE;
}

}  // namespace

void start_main_loop_probe() {
  const char* flag = std::getenv("PLUMEA_MAIN_LOOP_PROBE");
  if (!flag || std::string_view(flag) != "1") return;
  auto* last_us = new gint64(g_get_monotonic_time());  // lives as long as the loop
  g_timeout_add_full(G_PRIORITY_HIGH, tick_ms, &on_tick, last_us, nullptr);
}

}  // namespace plumea::shell
