#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include <fmt/format.h>

#include "base64.hpp"
#include "commands.hpp"
#include "os_error.hpp"

namespace plumea_lib::openai::commands {

namespace fs = std::filesystem;

namespace {

// Creates a new file beside the target that no one else can have opened or linked:
// exclusive, not following links, with the default permissions (0666 less the umask).
Result<std::pair<int, std::string>, int> create_temp_beside(const fs::path& folder, const std::string& name) {
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    const auto temp = (folder / fmt::format(".{}.{:08x}.tmp", name, random())).string();
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) return std::pair{fd, temp};
    if (errno != EEXIST) return fail(errno);
  }
  return fail(EEXIST);
}

Result<void, int> write_replacing(const fs::path& target, const Bytes& bytes) {
  if (target.filename().empty()) return fail(EISDIR);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  PLUMEA_TRY(created, create_temp_beside(folder, target.filename().string()));
  auto [fd, temp] = created;
  int error = 0;
  // A file that is replaced keeps its permission bits.
  struct stat existing {};
  if (::lstat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) ::fchmod(fd, existing.st_mode & 07777);
  for (std::size_t done = 0; done < bytes.size() && error == 0;) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno != EINTR) error = errno;
    if (n > 0) done += static_cast<std::size_t>(n);
  }
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  ::close(fd);
  // The rename replaces whatever entry stands at the target, a link included, without
  // writing through it.
  if (error == 0 && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    return fail(error);
  }
  return {};
}

}  // namespace

Result<std::string> save_image(const AppHandle& app, const std::string& path, std::string_view base64) {
  auto bytes = base64_decode(base64);
  if (!bytes) return fail("The image data could not be decoded.");

  const fs::path target(path);
  std::error_code ec;
  const fs::path absolute = fs::absolute(target, ec);
  if (ec || path.empty() || !app.is_path_allowed(absolute)) return fail(fmt::format("forbidden path: {}", path));

  if (const auto parent = target.parent_path(); !parent.empty()) {
    fs::create_directories(parent, ec);
    if (ec) return fail(fmt::format("Unable to create {}: {}", parent.string(), os_error_text(ec)));
  }
  auto written = write_replacing(target, *bytes);
  if (!written) return fail(fmt::format("Unable to save {}: {}", path, os_error_text(written.error())));
  return path;
}

}  // namespace plumea_lib::openai::commands
