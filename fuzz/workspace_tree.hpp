#pragma once
// A small real workspace for the fuzz targets of the workspace commands: notes, folders,
// links that stay inside and links that lead outside, a FIFO named like a note and like
// a data file, and a folder beside the root that nothing may ever change.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "scratch_folder.hpp"

namespace plumea_fuzz {

struct WorkspaceTree {
  std::filesystem::path base;  // holds the root and the folder outside it
  std::filesystem::path root;
  std::filesystem::path outside;

  // Whether the folder outside still holds exactly its one file, unchanged.
  bool outside_untouched() const {
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(outside)) ++entries;
    std::ifstream secret(outside / "secret.md", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(secret)), std::istreambuf_iterator<char>());
    return entries == 1 && text == "secret";
  }
};

inline const WorkspaceTree& workspace_tree(const char* prefix) {
  namespace fs = std::filesystem;
  static const WorkspaceTree made = [prefix] {
    WorkspaceTree t;
    t.base = scratch_folder(prefix);
    t.root = t.base / "root";
    t.outside = t.base / "outside";
    fs::create_directories(t.root / "notes" / "deep");
    fs::create_directories(t.root / ".plumea" / "backups");
    fs::create_directories(t.root / "data" / "notes");
    fs::create_directories(t.outside);
    std::ofstream(t.root / "notes" / "a.md") << "# A\n";
    std::ofstream(t.root / "notes" / "deep" / "b.md") << "# B\n";
    std::ofstream(t.root / ".plumea" / "todos.json") << "[]";
    std::ofstream(t.outside / "secret.md") << "secret";
    fs::create_directory_symlink(t.root / "notes", t.root / "inside-link");
    fs::create_directory_symlink(t.outside, t.root / "outside-link");
    fs::create_symlink(t.outside / "secret.md", t.root / "secret.md");
    fs::create_symlink(t.root / "missing", t.root / "dangling.md");
    ::mkfifo((t.root / "pipe.md").c_str(), 0600);
    ::mkfifo((t.root / ".plumea" / "pipe.json").c_str(), 0600);
    return t;
  }();
  return made;
}

}  // namespace plumea_fuzz
