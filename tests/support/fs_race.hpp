#pragma once
// The page's file operations against a folder that another process keeps swapping with
// a link to a folder outside, for the race test and the race fuzzer alike. `race` and
// `race.alt` trade places all the time (RENAME_EXCHANGE), so any path through either
// name leads inside at one moment and outside the next. Every operation, with every
// path it takes drawn from names through both, must leave the outside folder exactly
// as it was and never read from it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <tuple>

#include "shell/fs/core/fs_ops_core.hpp"
#include "shell/scope/fs_scope.hpp"
#include "shell_scope/fake_app.hpp"

namespace plumea_test::race {

namespace fs = std::filesystem;
using plumea_lib::Json;

inline constexpr const char* outside_text = "OUTSIDE";

// Every entry below `dir` (links as their target text, files as their bytes, folders as
// "/"), so any change outside shows as a difference.
inline std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> entries;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::path& path = it->path();
    std::string key = path.lexically_relative(dir).native();
    if (it->is_symlink(ec)) {
      entries[key] = "-> " + fs::read_symlink(path, ec).native();
    } else if (it->is_directory(ec)) {
      entries[key] = "/";
    } else {
      std::ifstream in(path, std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      entries[key] = text.str();
    }
  }
  return entries;
}

// The names the operations' paths are drawn from, below the workspace.
inline const char* const path_pool[] = {
    "race/a.md", "race/m.md", "race/new.md", "race/d",      "race/d/e.md",     "race",      "race.alt/a.md",
    "race.alt",  "sub/s.md",  "sub/t.md",    "sub/d/x.md",  "race.alt/new.md", "race/keep", "race.alt/keep/inner.md",
};
inline constexpr std::size_t pool_size = sizeof path_pool / sizeof path_pool[0];

class Race {
 public:
  // Builds the tree below `base` (which must exist and be empty) and starts swapping.
  explicit Race(const fs::path& base)
      : m_work(base / "Notes"), m_outside(base / "outside"), m_app(base / "home"),
        m_scope({}, std::nullopt) {
    fs::create_directories(m_work / "race/d");
    fs::create_directories(m_work / "sub");
    fs::create_directories(m_outside / "keep");
    write(m_work / "race/a.md", "inside");
    write(m_work / "sub/s.md", "inside");
    for (const char* name : {"a.md", "m.md", "new.md", "keep/inner.md", "d", "outside-only.md"}) {
      write(m_outside / name, outside_text);
    }
    fs::create_directory_symlink(m_outside, m_work / "race.alt");
    m_scope.allow_directory(m_work, true);
    m_before = snapshot(m_outside);
    m_swapper = std::thread([this] { swap_until_stopped(); });
  }
  ~Race() {
    m_stop = true;
    m_swapper.join();
  }
  Race(const Race&) = delete;
  Race& operator=(const Race&) = delete;

  // One operation chosen by `op` with paths chosen by `first` and `second`. False when a
  // read handed back text from outside.
  bool step(std::uint8_t op, std::uint8_t first, std::uint8_t second) {
    const std::string a = (m_work / path_pool[first % pool_size]).native();
    const std::string b = (m_work / path_pool[second % pool_size]).native();
    switch (op % 11) {
      case 0: return clean(run("shell.fs.read_text_file", {{"path", a}}));
      case 1: return clean(run("shell.fs.read_file", {{"path", a}}));
      case 2: return clean(run("shell.fs.read_dir", {{"path", a}}));
      case 3: return clean(run("shell.fs.exists", {{"path", a}}));
      case 4: return clean(run("shell.fs.write_text_file", {{"path", a}, {"contents", "w"}}));
      case 5: return clean(run("shell.fs.write_file", {{"path", a}, {"data", "dw=="}}));
      case 6: return clean(run("shell.fs.mkdir", {{"path", a}, {"recursive", (second & 1) != 0}}));
      case 7: return clean(run("shell.fs.remove", {{"path", a}, {"recursive", (second & 1) != 0}}));
      case 8:
      case 9: return clean(run("shell.fs.rename", {{"oldPath", a}, {"newPath", b}}));
      default: return clean(run("shell.fs.exists", {{"path", b}}));
    }
  }

  bool outside_unchanged() const { return snapshot(m_outside) == m_before; }
  std::map<std::string, std::string> outside_now() const { return snapshot(m_outside); }
  const std::map<std::string, std::string>& outside_before() const { return m_before; }

 private:
  static void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

  plumea_lib::bridge::Outcome run(std::string_view name, Json args) {
    return plumea::shell::run_fs_operation(name, args, m_scope, m_app);
  }

  // Whether a reply carries nothing read from outside: neither the text, nor (in Base64)
  // its bytes, nor a listing of the outside folder's own names.
  static bool clean(const plumea_lib::bridge::Outcome& outcome) {
    if (!outcome) return true;
    const std::string text = outcome->dump();
    return text.find(outside_text) == std::string::npos && text.find("T1VUU0lERQ") == std::string::npos &&
           text.find("outside-only") == std::string::npos;
  }

  // Swaps the two names as fast as it can. An operation may remove or move one of them
  // away; then a folder, or a link to outside while none is left, takes the missing name,
  // so the race goes on.
  void swap_until_stopped() {
    const fs::path one = m_work / "race";
    const fs::path two = m_work / "race.alt";
    while (!m_stop.load()) {
      if (::renameat2(AT_FDCWD, one.c_str(), AT_FDCWD, two.c_str(), RENAME_EXCHANGE) == 0) continue;
      struct stat st {};
      const bool one_there = ::lstat(one.c_str(), &st) == 0;
      const bool one_link = one_there && S_ISLNK(st.st_mode);
      const bool two_there = ::lstat(two.c_str(), &st) == 0;
      const bool two_link = two_there && S_ISLNK(st.st_mode);
      for (const auto& [path, there, other_link] : {std::tuple{one, one_there, two_link}, {two, two_there, one_link}}) {
        if (there) continue;
        if (other_link) {
          ::mkdir(path.c_str(), 0777);
        } else {
          ::symlink(m_outside.c_str(), path.c_str());
        }
      }
    }
  }

  fs::path m_work;
  fs::path m_outside;
  FakeApp m_app;
  plumea::shell::FsScope m_scope;
  std::map<std::string, std::string> m_before;
  std::atomic<bool> m_stop{false};
  std::thread m_swapper;
};

}  // namespace plumea_test::race
