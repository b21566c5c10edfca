// Runs the built program as a child process and checks how it ends when start-up fails, and
// what it reports on the way.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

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

namespace {

// The steps a start-up that fails at the display still takes, each on a line of its own with
// its time since the process started.
TEST(StartUpTimeline, PrintsEachStepOnlyWhenAskedFor) {
  const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + PLUMEA_BINARY;
  const auto asked = run("PLUMEA_START_UP_TIMELINE=1 " + command);
  EXPECT_EQ(asked.status, 101);
  std::vector<std::string> steps;
  std::istringstream lines(asked.output);
  for (std::string line; std::getline(lines, line);) {
    std::smatch step;
    if (std::regex_match(line, step, std::regex(R"(plumea: start-up timeline: (\d+\.\d) ms (.+))"))) {
      EXPECT_GT(std::stod(step[1]), 0.0) << line;
      steps.push_back(step[2]);
    }
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"main entered", "start-up record built"})) << asked.output;

  for (const char* value : {"", "0", "yes"}) {
    SCOPED_TRACE(value);
    const auto quiet = run(std::string("PLUMEA_START_UP_TIMELINE=") + value + " " + command);
    EXPECT_EQ(quiet.output.find("start-up timeline"), std::string::npos) << quiet.output;
  }
}

}  // namespace
