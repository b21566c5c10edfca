#pragma once
// FIFOs planted where a file is read, for tests that the reader never blocks on one.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

namespace plumea_test {

// Makes a FIFO at the path; false when the file system cannot hold one.
inline bool make_fifo(const std::filesystem::path& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

// Runs `read` on its own thread and answers whether it returned within a few seconds.
// A reader still blocked on the FIFO then is released (a writer opens and closes it, so
// the reader sees the end of the file) and joined, so the test fails instead of hanging.
template <class Read>
bool returns_without_blocking(const std::filesystem::path& fifo, Read&& read) {
  std::promise<void> done;
  auto finished = done.get_future();
  std::thread reader([&] {
    read();
    done.set_value();
  });
  const bool in_time = finished.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  while (finished.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
  }
  reader.join();
  return in_time;
}

}  // namespace plumea_test
