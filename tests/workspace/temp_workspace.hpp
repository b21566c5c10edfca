#pragma once
// A real temporary folder for storage tests, removed afterwards.

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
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

// A tiny tmpfs mounted at a folder for the test's duration, to fill a disk for real.
// Mounting needs privileges: `mounted()` is false (and `why()` says why) where it fails.
class TinyDisk {
 public:
  explicit TinyDisk(fs::path at, const char* size = "size=64k") : m_at(std::move(at)) {
    fs::create_directories(m_at);
    m_mounted = ::mount("tmpfs", m_at.c_str(), "tmpfs", 0, size) == 0;
    if (!m_mounted) m_why = std::strerror(errno);
  }
  ~TinyDisk() {
    if (m_mounted) ::umount2(m_at.c_str(), MNT_DETACH);
  }
  TinyDisk(const TinyDisk&) = delete;
  TinyDisk& operator=(const TinyDisk&) = delete;
  bool mounted() const { return m_mounted; }
  const std::string& why() const { return m_why; }

 private:
  fs::path m_at;
  bool m_mounted = false;
  std::string m_why;
};

}  // namespace plumea_test
