// The path guards' public entry points on a small real tree: the workspace guard with
// a page-relative path, and the page's path judge with an absolute or based path. Input:
// the path text. Whatever the guard accepts must lie inside the root.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "scratch_folder.hpp"
#include "shell/scope/path_judge.hpp"
#include "workspace/guard.hpp"

namespace {

namespace fs = std::filesystem;

struct Tree {
  fs::path base;  // holds the root and a folder outside it
  fs::path root;
};

const Tree& tree() {
  static const Tree made = [] {
    Tree t;
    t.base = plumea_fuzz::scratch_folder("plumea-fuzz-guard");
    t.root = t.base / "root";
    fs::create_directories(t.root / "notes" / "deep");
    fs::create_directories(t.root / ".plumea" / "backups");
    fs::create_directories(t.base / "outside");
    std::ofstream(t.root / "notes" / "a.md") << "a";
    std::ofstream(t.base / "outside" / "secret.md") << "s";
    fs::create_directory_symlink(t.root / "notes", t.root / "inside-link");
    fs::create_directory_symlink(t.base / "outside", t.root / "outside-link");
    fs::create_symlink(t.root / "missing", t.root / "dangling");
    fs::create_directory_symlink("..", t.root / "notes" / "up");
    return t;
  }();
  return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace ws = plumea_lib::workspace;
  const Tree& t = tree();
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  static const fs::path canonical = *ws::canonical_root(t.root);
  if (auto resolved = ws::resolve_within(t.root, text)) {
    if (!ws::is_within(*resolved, canonical)) std::abort();
    (void)ws::relative_label(t.root, *resolved);
    (void)ws::ensure_manageable(t.root, *resolved);
  }

  (void)plumea::shell::judge_path(text, t.root);
  (void)plumea::shell::judge_path(text, std::nullopt);
  return 0;
}
