// The native part of opening a workspace, without the page and the bridge: the note
// scan, then the batched reads of every note (1,000 per call) with the same checks
// the commands make (the scope check stands in as a trivial yes), beside the bare
// walk + stat + read of the same folder. One line per run:
//   batch_read FOLDER [RUNS]   ->  "{scan ms} {reads ms} {notes} {failures}"
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "workspace/note_batch.hpp"

namespace ws = plumea_lib::workspace;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: batch_read FOLDER [RUNS]\n");
    return 2;
  }
  const int runs = argc > 2 ? std::atoi(argv[2]) : 1;
  const ws::ScopeCheck allowed = [](const std::filesystem::path&) { return true; };
  for (int run = 0; run < runs; ++run) {
    using clock = std::chrono::steady_clock;
    auto start = clock::now();
    auto scan = ws::scan_notes(argv[1], allowed);
    if (!scan) {
      std::fprintf(stderr, "%s\n", scan.error().c_str());
      return 1;
    }
    auto scanned = clock::now();
    long failures = 0;
    for (std::size_t first = 0; first < scan->files.size(); first += 1000) {
      std::vector<std::string> batch(scan->files.begin() + static_cast<long>(first),
                                     scan->files.begin() + static_cast<long>(std::min(first + 1000, scan->files.size())));
      for (const auto& outcome : ws::read_notes(argv[1], batch, allowed)) {
        if (!outcome) ++failures;
        if (argc <= 3) (void)ws::to_json(outcome).dump();
      }
    }
    std::chrono::duration<double, std::milli> scan_ms = scanned - start, read_ms = clock::now() - scanned;
    std::printf("%.2f %.2f %zu %ld\n", scan_ms.count(), read_ms.count(), scan->files.size(), failures);
  }
  return 0;
}
