// The page's file operations while a folder of the workspace is swapped with a link to
// a folder outside by another thread, all the time. Input: triples of bytes, each one
// operation and the two paths it takes (from names through both sides of the swap).
// Whatever the timing, nothing outside may change and no read may return it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "support/fs_race.hpp"
#include "scratch_folder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static plumea_test::race::Race race(plumea_fuzz::scratch_folder("plumea-fuzz-race"));
  for (std::size_t i = 0; i + 3 <= size && i < 3 * 64; i += 3) {
    if (!race.step(data[i], data[i + 1], data[i + 2])) std::abort();
  }
  if (!race.outside_unchanged()) std::abort();
  return 0;
}
