// The program's own window icon, drawn at compile time as raw RGBA rows: a plum disc
// with a white leaf-shaped quill whose shaft runs along the anti-diagonal.

#include <array>
#include <cstdint>

#include "app_context.hpp"

namespace plumea::manifest {

namespace {

constexpr int icon_size = 32;

constexpr bool inside_circle(int x, int y, int cx2, int cy2, int r2) {
  // Pixel centres in doubled coordinates, so the maths stays in integers.
  const int dx = 2 * x + 1 - cx2;
  const int dy = 2 * y + 1 - cy2;
  return dx * dx + dy * dy <= r2 * r2;
}

constexpr std::array<std::uint8_t, icon_size * icon_size * 4> draw_icon() {
  std::array<std::uint8_t, icon_size * icon_size * 4> px{};
  for (int y = 0; y < icon_size; ++y) {
    for (int x = 0; x < icon_size; ++x) {
      std::uint8_t r = 0, g = 0, b = 0, a = 0;
      if (inside_circle(x, y, 32, 32, 31)) {
        r = 0x7b, g = 0x3f, b = 0x8c, a = 0xff;  // plum disc
        const bool leaf = inside_circle(x, y, 20, 20, 28) && inside_circle(x, y, 44, 44, 28);
        if (leaf) r = g = b = 0xff;
        if (leaf && (x + y == 31 || x + y == 32)) r = 0x7b, g = 0x3f, b = 0x8c;  // the shaft
      }
      const int i = (y * icon_size + x) * 4;
      px[i] = r, px[i + 1] = g, px[i + 2] = b, px[i + 3] = a;
    }
  }
  return px;
}

constexpr auto icon_pixels = draw_icon();
static_assert(icon_pixels.size() == 4096);

}  // namespace

RgbaIcon default_window_icon() { return {icon_size, icon_size, icon_pixels}; }

}  // namespace plumea::manifest
