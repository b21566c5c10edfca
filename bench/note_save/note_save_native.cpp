// The native half of a note save, without the page and the bridge: `write_note` with
// the revision the previous save replied, as the editor saves, beside the floor (a
// bare write + fsync + rename of the same bytes with the folder synced), rounds
// alternating between the two in the same folder. One line per round:
//   note_save_native FOLDER [ROUNDS] [SAVES] [KB]  ->  "{save ms} {floor ms}" (means per save)
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "workspace/files.hpp"

namespace ws = plumea_lib::workspace;
namespace fs = std::filesystem;
using bench_clock = std::chrono::steady_clock;

namespace {

double ms_since(bench_clock::time_point start, int count) {
  return std::chrono::duration<double, std::milli>(bench_clock::now() - start).count() / count;
}

bool write_synced(const std::string& path, const std::string& text) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

bool bare_save(const fs::path& folder, const std::string& text, int i) {
  std::string temp = (folder / ("bare.md." + std::to_string(i) + ".tmp")).string();
  if (!write_synced(temp, text)) return false;
  if (::rename(temp.c_str(), (folder / "bare.md").c_str()) != 0) return false;
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  bool ok = ::fsync(dir) == 0;
  return ::close(dir) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: note_save_native FOLDER [ROUNDS] [SAVES] [KB]\n");
    return 2;
  }
  const fs::path root = fs::canonical(argv[1]);
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 15;
  const int saves = argc > 3 ? std::atoi(argv[3]) : 100;
  const int kb = argc > 4 ? std::atoi(argv[4]) : 2;
  std::string text = "# Plan\n\n";
  while (text.size() < static_cast<std::size_t>(kb) * 1024) text += "lorem ipsum dolor sit amet ";
  fs::create_directories(root / "native");

  std::optional<std::string> revision;
  for (int round = 0; round < rounds; ++round) {
    auto start = bench_clock::now();
    for (int i = 0; i < saves; ++i) {
      auto saved = ws::write_note(root, "native/plan.md", text, revision);
      if (!saved) {
        std::fprintf(stderr, "%s\n", saved.error().c_str());
        return 1;
      }
      revision = saved->revision;
    }
    double save_ms = ms_since(start, saves);
    start = bench_clock::now();
    for (int i = 0; i < saves; ++i) {
      if (!bare_save(root / "native", text, i)) {
        std::perror("bare save");
        return 1;
      }
    }
    std::printf("%.4f %.4f\n", save_ms, ms_since(start, saves));
  }
  return 0;
}
