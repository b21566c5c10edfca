// The reminder store file as found in a workspace: a text that reads must write back to
// a text that reads to the same records.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "reminders/store.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace plumea_lib::reminders;
  auto store = parse_store_text(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!store) return 0;
  const auto written = store_text(*store);
  auto again = parse_store_text(written);
  if (!again || store_text(*again) != written) std::abort();
  return 0;
}
