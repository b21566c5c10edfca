#include "log.hpp"

#include <atomic>
#include <memory>
#include <mutex>

namespace plumea_lib::log {
namespace {

struct Installed {
  std::mutex mutex;
  Sink sink;
  // Read without the lock on the fast path, so a program without a sink pays one load.
  std::atomic<int> max_level{0};
};

Installed& installed() {
  static Installed instance;
  return instance;
}

}  // namespace

Sink set_sink(Sink sink, Level max_level) {
  auto& state = installed();
  std::lock_guard lock(state.mutex);
  Sink previous = std::exchange(state.sink, std::move(sink));
  state.max_level.store(state.sink ? static_cast<int>(max_level) : 0);
  return previous;
}

bool enabled(Level level) { return static_cast<int>(level) <= installed().max_level.load(std::memory_order_relaxed); }

void write(Level level, std::string_view target, std::string_view message) {
  auto& state = installed();
  std::lock_guard lock(state.mutex);
  if (state.sink && static_cast<int>(level) <= state.max_level.load()) state.sink(Record{level, target, message});
}

}  // namespace plumea_lib::log
