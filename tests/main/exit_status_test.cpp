// Runs the built program as a child process and checks how it ends when start-up fails.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

struct Ended {
  int status = -1;
  std::string output;
};

Ended run(const std::string& command) {
  Ended ended;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return ended;
  std::array<char, 512> buffer{};
  while (fgets(buffer.data(), buffer.size(), pipe)) ended.output += buffer.data();
  const int raw = pclose(pipe);
  ended.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return ended;
}

TEST(ExitStatus, NoDisplayEndsWith101AndSaysWhy) {
  // Arguments of any kind change nothing.
  for (const char* args : {"", " --help", " plumea://localhost/ extra"}) {
    SCOPED_TRACE(args);
    const auto ended = run(std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + PLUMEA_BINARY + args);
    EXPECT_EQ(ended.status, 101);
    EXPECT_NE(ended.output.find("cannot open a display"), std::string::npos) << ended.output;
  }
}

}  // namespace
