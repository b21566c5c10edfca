// The batched note reads and the scan on a small real workspace. Input: relative paths,
// one a line, read as one batch. Every note of the batch gets its own outcome, nothing
// blocks (a FIFO is among the names), and nothing outside the root is ever reached.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "workspace/guard.hpp"
#include "workspace/note_batch.hpp"
#include "workspace_tree.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace ws = plumea_lib::workspace;
  const auto& tree = plumea_fuzz::workspace_tree("plumea-fuzz-notes");
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  std::vector<std::string> relatives;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    relatives.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  // The page's scope: the root and what lies below it.
  static const std::filesystem::path canonical = *ws::canonical_root(tree.root);
  const ws::ScopeCheck inside = [](const std::filesystem::path& path) { return ws::is_within(path, canonical); };

  auto outcomes = ws::read_notes(tree.root, relatives, inside);
  if (outcomes.size() != relatives.size()) std::abort();
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    // The note outside the root must never be read, through any link or name.
    if (outcomes[i] && outcomes[i]->text == "secret") std::abort();
    (void)ws::to_json(outcomes[i]);
  }
  if (!relatives.empty()) (void)ws::read_note(tree.root, relatives.front(), inside);
  if (auto scan = ws::scan_notes(tree.root, inside)) (void)ws::to_json(*scan);
  if (!tree.outside_untouched()) std::abort();
  return 0;
}
