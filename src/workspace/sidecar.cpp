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

std::size_t remove_leftover_temporaries(const RootedDir& root) {
  std::size_t removed = 0;
  std::vector<fs::path> pending{fs::path()};
  while (!pending.empty()) {
    fs::path folder = std::move(pending.back());
    pending.pop_back();
    auto entries = root.list_directory(folder);
    if (!entries) continue;
    for (const auto& entry : *entries) {
      if (entry.type == sys::EntryType::directory) {
        pending.push_back(folder / entry.name);
      } else if (entry.type == sys::EntryType::file && is_temporary_name(entry.name)) {
        if (root.remove_file(folder / entry.name)) ++removed;
      }
    }
  }
  return removed;
}

}  // namespace plumea_lib::workspace
