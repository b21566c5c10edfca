#pragma once
// A real temporary folder for storage tests, removed afterwards.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace plumea_test {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "plumea-test-XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    if (made == nullptr) std::abort();
    // mkdtemp may hand out a path below a link (/tmp -> /private/tmp elsewhere).
    m_path = fs::canonical(made);
  }
  ~TempDir() {
    std::error_code ignored;
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(m_path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const fs::path& path() const { return m_path; }
  fs::path operator/(const fs::path& rel) const { return m_path / rel; }

 private:
  fs::path m_path;
};

inline void write_file(const fs::path& path, const std::string& contents) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
}

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Names in a folder, for "nothing else was left behind" checks.
inline std::size_t entry_count(const fs::path& dir) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++n;
  return n;
}

// Root is not refused by permission bits, so tests of "permission denied" drop to
// an unprivileged user for their duration (file-system checks use the effective id).
class ScopedUnprivileged {
 public:
  ScopedUnprivileged() {
    if (::geteuid() == 0) m_dropped = ::seteuid(65534) == 0;
  }
  ~ScopedUnprivileged() {
    if (m_dropped && ::seteuid(0) != 0) std::abort();
  }
  ScopedUnprivileged(const ScopedUnprivileged&) = delete;
  ScopedUnprivileged& operator=(const ScopedUnprivileged&) = delete;
  bool effective() const { return m_dropped || ::geteuid() != 0; }

 private:
  bool m_dropped = false;
};

}  // namespace plumea_test
