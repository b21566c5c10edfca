#include "start_up_timeline.hpp"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace plumea::shell {

namespace {

// The process's start on the boot-time clock, in ms: field 22 of /proc/self/stat counts
// clock ticks since boot, so the steps also cover what ran before `main`.
double process_start_ms() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  // The fields after the name are numbered from 3; the start time is field 22.
  std::string field;
  for (int number = 3; number <= 22; ++number) {
    if (!(fields >> field)) return 0;
  }
  return std::strtod(field.c_str(), nullptr) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double boot_clock_ms() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct Timeline {
  bool enabled = false;
  double start_ms = 0;
};

const Timeline& timeline() {
  static const Timeline value = [] {
    const char* flag = std::getenv("PLUMEA_START_UP_TIMELINE");
    Timeline made;
    made.enabled = flag && std::string_view(flag) == "1";
    if (made.enabled) made.start_ms = process_start_ms();
    return made;
  }();
  return value;
}

}  // namespace

bool start_up_timeline_enabled() { return timeline().enabled; }

void start_up_step(std::string_view step) {
  const Timeline& line = timeline();
  if (!line.enabled) return;
  std::fprintf(stderr, "plumea: start-up timeline: %.1f ms %.*s\n", boot_clock_ms() - line.start_ms,
               static_cast<int>(step.size()), step.data());
}

}  // namespace plumea::shell
