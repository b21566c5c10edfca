#pragma once
// A small logging facade with targets and levels. Modules send records to a target
// named after themselves (for example "plumea_lib::reminders::store"). The program
// installs no sink, so nothing is shown; tests install one to capture what was sent.
// A message is formatted only when a sink is installed and its level passes.
// Thread-safe: records may be sent from any thread.

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

namespace plumea_lib::log {

// Most severe first; a sink's maximum level lets through that level and the ones above it.
enum class Level { error = 1, warn, info, debug, trace };

struct Record {
  Level level;
  std::string_view target;
  std::string_view message;
};

using Sink = std::function<void(const Record&)>;

// Installs `sink` (an empty function removes it) with the most verbose level it takes.
// Returns the sink that was installed before, so a scoped capture can put it back.
Sink set_sink(Sink sink, Level max_level = Level::trace);

bool enabled(Level level);

// Hands an already formatted message to the sink, when there is one.
void write(Level level, std::string_view target, std::string_view message);

template <class... Args>
void warn(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  if (!enabled(Level::warn)) return;
  write(Level::warn, target, fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace plumea_lib::log
