// The page's sync items, as the bridge hands them over: JSON text read with the
// bridge's bound, then the items reader (objects or positional arrays).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lib/bridge/args.hpp"
#include "lib/json/bounded_parse.hpp"
#include "reminders/sync_items.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace plumea_lib;
  auto value = json::parse_bounded_value(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!value) return 0;
  (void)reminders::read_sync_items(*value);
  const bridge::Args args("sync_todo_reminders", Json{{"items", std::move(*value)}});
  (void)args.custom<std::vector<reminders::SyncReminderItem>>("items", reminders::read_sync_items);
  return 0;
}
