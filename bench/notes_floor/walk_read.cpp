// The floor of opening a workspace: a bare walk of the folder tree with a stat and a
// whole read of every Markdown file, as a program with no page, no bridge and no
// checks does it. Prints the milliseconds taken and what was found, one run per line:
//   walk_read FOLDER [RUNS]
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

struct Totals {
  long files = 0;
  long long bytes = 0;
};

bool is_note(std::string_view name) {
  return name.ends_with(".md") || name.ends_with(".markdown");
}

void walk(int dir_fd, Totals& totals) {
  DIR* dir = ::fdopendir(dir_fd);
  if (dir == nullptr) return;
  static char buffer[1 << 16];
  while (dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      if (name.starts_with('.')) continue;
      int child = ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (child >= 0) walk(child, totals);
    } else if (S_ISREG(st.st_mode) && is_note(name)) {
      int fd = ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      ssize_t n;
      while ((n = ::read(fd, buffer, sizeof buffer)) > 0) totals.bytes += n;
      ::close(fd);
      ++totals.files;
    }
  }
  ::closedir(dir);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: walk_read FOLDER [RUNS]\n");
    return 2;
  }
  const int runs = argc > 2 ? std::atoi(argv[2]) : 1;
  for (int run = 0; run < runs; ++run) {
    auto start = std::chrono::steady_clock::now();
    Totals totals;
    int root = ::open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) {
      std::perror(argv[1]);
      return 1;
    }
    walk(root, totals);
    std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    std::printf("%.2f %ld %lld\n", took.count(), totals.files, totals.bytes);
  }
  return 0;
}
