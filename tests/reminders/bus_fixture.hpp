#pragma once
// A private D-Bus session bus for one test, and the recording notification service on it.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <memory>
#include <vector>

#include "lib/app_handle.hpp"
#include "helpers.hpp"

namespace plumea_lib::reminders::testing {

// A child process whose standard output the test reads line by line.
class ChildProcess {
 public:
  explicit ChildProcess(const std::vector<std::string>& argv);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // One line of output, or an empty text when none came in time.
  std::string read_line(std::chrono::milliseconds timeout);

 private:
  pid_t m_pid = -1;
  int m_out = -1;
  std::string m_buffered;
};

// Starts `dbus-daemon` with a configuration of our own (no service activation, so no
// notification daemon of the machine can stand in) and points DBUS_SESSION_BUS_ADDRESS
// at it while it lives.
class PrivateBus {
 public:
  PrivateBus();
  ~PrivateBus();
  const std::string& address() const { return m_address; }

 private:
  TempDir m_dir;
  std::unique_ptr<ChildProcess> m_daemon;
  std::string m_address;
};

// The recording service (tests/reminders/notify_recorder.py) on the current session bus.
class NotifyRecorder {
 public:
  explicit NotifyRecorder(int delay_ms = 0);
  // The Notify calls recorded so far, once at least `count` have arrived (or the time is up).
  std::vector<Json> wait_for(std::size_t count, std::chrono::milliseconds timeout) const;
  std::vector<Json> calls() const;

 private:
  TempDir m_dir;
  std::filesystem::path m_log;
  std::unique_ptr<ChildProcess> m_process;
};

}  // namespace plumea_lib::reminders::testing
