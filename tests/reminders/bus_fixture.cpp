/*
 * Runs helper processes for the reminder tests: a private message bus and a Python recorder of
 * notification calls. Both sit on a child process whose standard output is a pipe, and each
 * constructor returns only after reading a line that shows its child is up. The bus puts its
 * address into the environment, which later children inherit, so a recorder must be created after
 * the bus it is to join. Recorded calls come back through a log file, not through the pipe.
 */
#include "bus_fixture.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <fmt/format.h>

extern char** environ;

namespace plumea_lib::reminders::testing {

ChildProcess::ChildProcess(const std::vector<std::string>& argv) {
  int pipe_fds[2];
  // Close-on-exec keeps both pipe ends out of the child; the duplicate made for its standard
  // output does not carry the flag and stays open.
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const int spawned = posix_spawnp(&m_pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write end, or reading would never see end of file after the child
  // exits.
  close(pipe_fds[1]);
  m_out = pipe_fds[0];
  if (spawned != 0) {
    // A constructor that throws gets no destructor call, so the read end is closed by hand.
    close(m_out);
    throw std::runtime_error("cannot start " + argv[0]);
  }
}

ChildProcess::~ChildProcess() {
  if (m_pid > 0) {
    kill(m_pid, SIGTERM);
    // Waits without a time limit for the child to end, which also reaps it.
    waitpid(m_pid, nullptr, 0);
  }
  if (m_out >= 0) close(m_out);
}

std::string ChildProcess::read_line(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    // The buffer is searched before the clock, so a line left over from an earlier read is
    // returned even with a zero timeout.
    if (auto end = m_buffered.find('\n'); end != std::string::npos) {
      auto line = m_buffered.substr(0, end);
      m_buffered.erase(0, end + 1);
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return {};
    pollfd fd{m_out, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the top, where the deadline decides.
    if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[512];
    const auto n = read(m_out, chunk, sizeof chunk);
    // End of file and read errors also give an empty text; an unfinished last line stays in the
    // buffer.
    if (n <= 0) return {};
    m_buffered.append(chunk, static_cast<std::size_t>(n));
  }
}

PrivateBus::PrivateBus() {
  const auto config = m_dir.path() / "session.conf";
  write_file(config, fmt::format(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)",
                                 m_dir.path().string()));
  // Without forking, the daemon remains our direct child, so the signal sent on destruction
  // reaches it.
  m_daemon = std::make_unique<ChildProcess>(
      std::vector<std::string>{"dbus-daemon", "--nofork", "--print-address", "--config-file=" + config.string()});
  m_address = m_daemon->read_line(std::chrono::seconds(10));
  if (m_address.empty()) throw std::runtime_error("dbus-daemon gave no address");
  setenv("DBUS_SESSION_BUS_ADDRESS", m_address.c_str(), 1);
}

PrivateBus::~PrivateBus() {
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  m_daemon.reset();
}

NotifyRecorder::NotifyRecorder(int delay_ms) : m_log(m_dir.path() / "calls.jsonl") {
  m_process = std::make_unique<ChildProcess>(
      std::vector<std::string>{"/usr/bin/python3", PLUMEA_NOTIFY_RECORDER, m_log.string(), std::to_string(delay_ms)});
  if (m_process->read_line(std::chrono::seconds(15)) != "ready") {
    throw std::runtime_error("the notification recorder did not start");
  }
}

std::vector<Json> NotifyRecorder::calls() const {
  // Only whole lines count: the recorder may be writing the last one right now.
  std::vector<Json> out;
  const auto text = read_file(m_log);
  std::size_t start = 0;
  for (auto end = text.find('\n'); end != std::string::npos; start = end + 1, end = text.find('\n', start)) {
    out.push_back(Json::parse(text.substr(start, end - start)));
  }
  return out;
}

std::vector<Json> NotifyRecorder::wait_for(std::size_t count, std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  auto seen = calls();
  // May return fewer or more calls than asked for, so comparing the whole list also catches extra
  // ones.
  while (seen.size() < count && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    seen = calls();
  }
  return seen;
}

}  // namespace plumea_lib::reminders::testing
