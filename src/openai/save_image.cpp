#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include <fmt/format.h>

#include "base64.hpp"
#include "commands.hpp"
#include "os_error.hpp"
#include "workspace/rooted.hpp"
#include "workspace/text.hpp"

namespace plumea_lib::openai::commands {

namespace fs = std::filesystem;

namespace {

using workspace::RootedDir;

// Writes the bytes to a new file beside the target and renames it over the target.
// Every name is reached below "/" without following a link (the scope judged the
// links on the way already), so nothing swapped in since the check is followed; the
// rename replaces whatever entry stands at the target, a link included, without
// writing through it.
Result<void, int> write_replacing(const RootedDir& root, const fs::path& target, const Bytes& bytes) {
  if (target.filename().empty()) return fail(EISDIR);
  const fs::path folder = target.parent_path();
  const std::string name = target.filename().native();
  std::random_device random;
  workspace::sys::FileHandle file;
  fs::path temp;
  for (int attempt = 0;; ++attempt) {
    temp = folder / fmt::format(".{}.{:08x}.tmp", std::string_view(name).substr(0, 200), random());
    auto created = root.open_file(temp, O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK, 0666);
    if (created) {
      file = std::move(*created);
      break;
    }
    if (created.error() != EEXIST || attempt >= 15) return fail(created.error());
  }
  // A file that is replaced keeps its permission bits. Anything else at the name but a
  // link (a FIFO, a socket, a device node) is refused: it is no image file to replace.
  if (auto existing = root.status(target); existing && S_ISREG(existing->st_mode)) {
    ::fchmod(file.get(), existing->st_mode & 07777);
  } else if (existing && !S_ISLNK(existing->st_mode)) {
    (void)root.remove_file(temp);
    return fail(S_ISDIR(existing->st_mode) ? EISDIR : EINVAL);
  }
  auto written = workspace::sys::write_all(file.get(), std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (written) written = workspace::sys::sync_file(file.get());
  if (written) written = file.close();
  if (written) written = root.rename(temp, target);
  if (!written) {
    (void)root.remove_file(temp);
    return fail(written.error());
  }
  return {};
}

// The path itself when it is there, else its deepest ancestor that is.
fs::path deepest_existing(fs::path path) {
  struct stat st {};
  while (::stat(path.c_str(), &st) != 0 && path.has_parent_path() && path.parent_path() != path) {
    path = path.parent_path();
  }
  return path;
}

}  // namespace

Result<std::string> save_image(const AppHandle& app, const std::string& path, std::string_view base64) {
  auto bytes = base64_decode(base64);
  if (!bytes) return fail("The image data could not be decoded.");

  const fs::path target(path);
  std::error_code ec;
  const fs::path absolute = fs::absolute(target, ec);
  std::optional<fs::path> allowed;
  if (!ec && !path.empty()) allowed = app.allowed_form(absolute);
  if (!allowed) return fail(fmt::format("forbidden path: {}", workspace::display_echo(path)));
  auto root = RootedDir::open("/");
  if (!root) return fail(fmt::format("Unable to save {}: {}", path, os_error_text(root.error())));
  const fs::path below = allowed->relative_path();

  if (const auto parent = target.parent_path(); !parent.empty()) {
    // Missing folders are made only below a folder of the scope that is there: after a
    // workspace was moved away, its old path must not grow a new `.plumea` tree.
    if (!app.is_path_allowed(deepest_existing(allowed->parent_path()))) {
      return fail(fmt::format("Unable to create {}: {}", parent.string(), os_error_text(ENOENT)));
    }
    if (auto made = root->create_directories(below.parent_path()); !made) {
      return fail(fmt::format("Unable to create {}: {}", parent.string(), os_error_text(made.error())));
    }
  }
  auto written = write_replacing(*root, below, *bytes);
  if (!written) return fail(fmt::format("Unable to save {}: {}", path, os_error_text(written.error())));
  return path;
}

}  // namespace plumea_lib::openai::commands
