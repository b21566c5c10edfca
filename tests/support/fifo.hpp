#pragma once
// FIFOs planted where a file is read, for tests that the reader never blocks on one.

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

namespace plumea_test {

// Makes a FIFO at the path; false when the file system cannot hold one.
inline bool make_fifo(const std::filesystem::path& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

// Runs `task` on its own thread and answers whether it returned within a few seconds.
// A task still blocked then is released by `release`, called every 50 ms until it is
// done, and joined, so the test fails instead of hanging.
template <class Task, class Release>
bool finishes_in_time(Task&& task, Release&& release) {
  std::promise<void> done;
  auto finished = done.get_future();
  std::thread runner([&] {
    task();
    done.set_value();
  });
  const bool in_time = finished.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  while (finished.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) release();
  runner.join();
  return in_time;
}

// A reader still blocked on the FIFO is released by a writer that opens and closes it,
// so the reader sees the end of the file.
template <class Read>
bool returns_without_blocking(const std::filesystem::path& fifo, Read&& read) {
  return finishes_in_time(read, [&] {
    int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
  });
}

// Makes a Unix socket bound at the path (the socket itself closed again); false when
// that cannot be done.
inline bool make_socket(const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.native().size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.native().size() + 1);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return bound;
}

// A writer still blocked on a FIFO is released by a reader that stays open (so its bytes
// have somewhere to go) until the writer is done.
template <class Write>
bool writes_without_blocking(const std::filesystem::path& path, Write&& write) {
  int reader = -1;
  const bool in_time = finishes_in_time(write, [&] {
    if (reader < 0) reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    char sink[4096];
    while (reader >= 0 && ::read(reader, sink, sizeof sink) > 0) {
    }
  });
  if (reader >= 0) ::close(reader);
  return in_time;
}

}  // namespace plumea_test
