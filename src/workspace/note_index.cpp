#include "note_index.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <new>
#include <thread>

#include <fmt/format.h>

#include "files.hpp"
#include "note_head.hpp"
#include "sys.hpp"
#include "text.hpp"

namespace plumea_lib::workspace {

namespace {

Result<NoteSummary> summarise(const RootedDir& root, const std::string& label, const ScopeCheck& allowed) {
  auto read = read_note_in(root, label, allowed);
  if (!read) return fail(std::move(read).error());
  try {
    const NoteHead head = note_head(read->text);
    return NoteSummary{std::move(read->revision), read->size, read->lossy, std::string(head.head), head.complete};
  } catch (const std::bad_alloc&) {
    // As the batch read fails a note it has no memory for.
    return fail(fmt::format("Unable to read {}: {}", display(root.path() / label), sys::error_text(ENOMEM)));
  }
}

// Runs `work(i)` for every i below `count` on up to `threads` threads; each i once.
template <class Work>
void for_each_index(std::size_t count, unsigned threads, const Work& work) {
  std::atomic<std::size_t> next{0};
  auto drain = [&] {
    for (std::size_t i = next++; i < count; i = next++) work(i);
  };
  const auto helpers = std::min<std::size_t>(threads > 0 ? threads - 1 : 0, count > 1 ? count - 1 : 0);
  std::vector<std::jthread> pool;
  pool.reserve(helpers);
  for (std::size_t t = 0; t < helpers; ++t) pool.emplace_back(drain);
  drain();
}

}  // namespace

unsigned index_threads() { return std::clamp(std::thread::hardware_concurrency(), 1u, 4u); }

Result<NoteIndex> index_notes(const WorkspaceRoot& root, const ScopeCheck& allowed, unsigned threads) {
  PLUMEA_TRY(dir, open_checked_root(root));
  PLUMEA_TRY(scan, scan_notes_in(dir, allowed));
  NoteIndex index{std::move(scan), {}};
  const auto& labels = index.scan.files;
  std::vector<std::optional<Result<NoteSummary>>> summaries(labels.size());
  for_each_index(labels.size(), threads, [&](std::size_t i) { summaries[i].emplace(summarise(dir, labels[i], allowed)); });
  index.notes.reserve(labels.size());
  for (auto& summary : summaries) index.notes.push_back(std::move(*summary));
  return index;
}

Json to_json(const NoteIndex& index) {
  // Built here rather than from the scan's own JSON, so the labels are not copied twice.
  Json value{{"folders", index.scan.folders}, {"truncated", index.scan.truncated}};
  if (!index.scan.unreadable.empty()) value["unreadable"] = to_json(index.scan.unreadable);
  Json notes = Json::array();
  notes.get_ref<Json::array_t&>().reserve(index.notes.size());
  for (std::size_t i = 0; i < index.notes.size(); ++i) {
    const auto& note = index.notes[i];
    Json entry{{"path", index.scan.files[i]}};
    if (!note) {
      entry["error"] = note.error();
    } else {
      entry["revision"] = note->revision;
      entry["size"] = note->size;
      if (note->lossy) entry["lossy"] = true;
      entry["head"] = note->head;
      if (note->complete) entry["complete"] = true;
    }
    notes.push_back(std::move(entry));
  }
  value["notes"] = std::move(notes);
  return value;
}

}  // namespace plumea_lib::workspace
