#pragma once
// What the page holds of a file it read: the text and the revision of one and the same
// open file, for tests that race a writer against another program.

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "workspace/checked_write.hpp"
#include "workspace/sys.hpp"

namespace plumea_test {

struct SeenFile {
  std::string text;
  std::string revision;
};

// None while nothing can be read there (the file is being replaced, say).
inline std::optional<SeenFile> read_as_the_page(const std::filesystem::path& path) {
  namespace ws = plumea_lib::workspace;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  auto text = ws::sys::read_all(fd);
  auto st = ws::sys::file_status(fd);
  ::close(fd);
  if (!text || !st) return std::nullopt;
  return SeenFile{std::move(*text), ws::revision_from_status(*st)};
}

}  // namespace plumea_test
