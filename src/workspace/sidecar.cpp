#include "sidecar.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include <fmt/format.h>

#include "names.hpp"
#include "text.hpp"

namespace plumea_lib::workspace {

Result<void> prepare_sidecar_folders(const RootedDir& root) {
  for (const char* folder : sidecar_folders) {
    fs::path path = root.path() / folder;
    auto made = root.create_directory(folder);
    if (made) continue;
    if (made.error() == EEXIST) {
      auto st = root.status(folder);
      if (st && S_ISDIR(st->st_mode)) continue;
      return fail(fmt::format(
          "{} is not a folder inside the workspace (a link or a file is there). Plumea keeps its own files there, "
          "so move it away, then choose the folder again.",
          display(path)));
    }
    return fail(fmt::format("Unable to create {}: {}", display(path), sys::error_text(made.error())));
  }
  return {};
}

namespace {

// How long after its name was made a temporary file of ours can last have been
// written: a save writes it at once, so minutes is generous.
constexpr std::uint64_t write_window_ns = 10ull * 60 * 1'000'000'000;
// File times come from the kernel's coarse clock, which may run a tick behind the
// clock that named the file.
constexpr std::uint64_t clock_slack_ns = 1'000'000'000;

std::uint64_t modification_ns(const struct stat& st) {
  if (st.st_mtim.tv_sec < 0) return 0;
  return static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(st.st_mtim.tv_nsec);
}

bool is_our_leftover(const RootedDir& root, const fs::path& file, std::string_view name, std::uint64_t run_started) {
  auto named_at = temporary_name_time(name);
  if (!named_at || *named_at >= run_started) return false;
  auto st = root.status(file);
  if (!st || !S_ISREG(st->st_mode)) return false;
  std::uint64_t written = modification_ns(*st);
  return written + clock_slack_ns >= *named_at && written <= *named_at + write_window_ns;
}

}  // namespace

std::size_t remove_leftover_temporaries(const RootedDir& root, std::uint64_t run_started) {
  std::size_t removed = 0;
  std::vector<fs::path> pending{fs::path()};
  while (!pending.empty()) {
    fs::path folder = std::move(pending.back());
    pending.pop_back();
    auto entries = root.list_directory(folder);
    if (!entries) continue;
    for (const auto& entry : *entries) {
      fs::path path = folder / entry.name;
      if (entry.type == sys::EntryType::directory) {
        pending.push_back(std::move(path));
      } else if (entry.type == sys::EntryType::file && is_our_leftover(root, path, entry.name, run_started)) {
        if (root.remove_file(path)) ++removed;
      }
    }
  }
  return removed;
}

}  // namespace plumea_lib::workspace
