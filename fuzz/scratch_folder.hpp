#pragma once
// A scratch folder for one fuzzing process, removed when the process exits normally
// (scripts/fuzz.sh also runs every target with its own TMPDIR and removes that, so a
// crash leaves nothing behind either).

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace plumea_fuzz {

// The folder `{temp}/{prefix}-XXXXXX`, made on the first call.
inline const std::filesystem::path& scratch_folder(const char* prefix) {
  static const std::filesystem::path path = [prefix] {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return std::filesystem::path(pattern);
  }();
  // Registered once the path is made: handlers registered while a static object is
  // still being built run after its destructor, when the path would be gone already.
  static const bool removed_at_exit = [] {
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    });
    return true;
  }();
  (void)removed_at_exit;
  return path;
}

}  // namespace plumea_fuzz
