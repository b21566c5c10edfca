// write_workspace_file on a small real workspace held by identity. Input: the relative
// path, a line with the expected revision ("-" for none), then the contents. Nothing
// outside the root is ever written; a write that went through is read back as written.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "workspace/commands.hpp"
#include "workspace/data_files.hpp"
#include "workspace/guard.hpp"
#include "workspace/rooted.hpp"
#include "workspace/text.hpp"
#include "workspace_tree.hpp"

namespace {

namespace fs = std::filesystem;
namespace ws = plumea_lib::workspace;

std::string_view line(std::string_view& text) {
  auto end = text.find('\n');
  std::string_view first = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  return first;
}

const ws::ApprovedWorkspace& approved(const fs::path& root) {
  static const ws::ApprovedWorkspace* workspace = [&] {
    auto* held = new ws::ApprovedWorkspace;
    auto dir = ws::RootedDir::open(root);
    if (!dir) std::abort();
    held->set(ws::WorkspaceRoot(root, *ws::identity_of(dir->fd())));
    return held;
  }();
  return *workspace;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& tree = plumea_fuzz::workspace_tree("plumea-fuzz-data-files");
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string relative(line(text));
  const std::string_view revision = line(text);
  const std::optional<std::string> expected =
      revision == "-" ? std::nullopt : std::optional<std::string>(std::string(revision));

  static const fs::path canonical = *ws::canonical_root(tree.root);
  // The page's scope: below the root, where a leading dot is reached only in .plumea.
  const auto scope = [](const fs::path& path) {
    if (!ws::is_within(path, canonical)) return false;
    for (const auto& part : path.lexically_relative(canonical)) {
      if (part.native().starts_with('.') && part != ".plumea") return false;
    }
    return true;
  };

  auto written = ws::write_workspace_file(approved(tree.root), tree.root, relative, text, expected, scope);
  if (written) {
    // The page only ever sends text; other bytes are written, and read back refused.
    bool replaced = false;
    (void)ws::lossy_utf8(text, replaced);
    auto read = ws::read_data_file(tree.root, written->path, scope);
    if (!replaced && (!read || !*read || (*read)->text != text || (*read)->revision != written->revision)) {
      std::abort();
    }
    // Keep the tree small: what a write made goes again.
    std::error_code ignored;
    fs::remove(tree.root / written->path, ignored);
  }
  if (!tree.outside_untouched()) std::abort();
  return 0;
}
