/*
 * Builds the notes list's index in two phases, a walk that fixes the labels and their order, then
 * reads spread over several threads, and writes the result as JSON text. Each thread claims the
 * next free position and fills only that slot, so summaries line up with labels without a lock. A
 * note that fails keeps its place as an error.
 */
#include "note_index.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <new>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "files.hpp"
#include "lib/json/json_text.hpp"
#include "note_head.hpp"
#include "sys.hpp"
#include "text.hpp"

namespace plumea_lib::workspace {

namespace {

Result<NoteSummary> summarise(const RootedDir& root, const std::string& label, const ScopeCheck& allowed) {
  auto read = read_note_in(root, label, allowed);
  if (!read) return fail(std::move(read).error());
  try {
    // The head is a view into `read->text`, so it is copied into a string before the read goes out
    // of scope.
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
    // The atomic increment hands each index to one thread; a thread stops once the number it draws
    // reaches `count`.
    for (std::size_t i = next++; i < count; i = next++) work(i);
  };
  // The calling thread works too: 4 threads and 10 notes start 3 helpers, 4 threads and 2 notes
  // start 1, a single note none.
  const auto helpers = std::min<std::size_t>(threads > 0 ? threads - 1 : 0, count > 1 ? count - 1 : 0);
  // Declared after `next` and `drain`, so its destructor joins the helpers while both still exist,
  // and the function returns only when all work is done.
  std::vector<std::jthread> pool;
  pool.reserve(helpers);
  try {
    for (std::size_t t = 0; t < helpers; ++t) pool.emplace_back(drain);
  } catch (const std::system_error&) {
    // No thread to be had: the ones started, and this one, read every note all the same.
  }
  drain();
}

}  // namespace

// The hardware count may be 0 when unknown, which becomes 1; 16 becomes 4.
unsigned index_threads() { return std::clamp(std::thread::hardware_concurrency(), 1u, 4u); }

Result<NoteIndex> index_notes(const WorkspaceRoot& root, const ScopeCheck& allowed, unsigned threads) {
  PLUMEA_TRY(dir, open_checked_root(root));
  PLUMEA_TRY(scan, scan_notes_in(dir, allowed));
  NoteIndex index{std::move(scan), {}};
  const auto& labels = index.scan.files;
  // Sized before any thread starts, so the slots never move while threads fill them.
  std::vector<std::optional<Result<NoteSummary>>> summaries(labels.size());
  for_each_index(labels.size(), threads,
                 [&](std::size_t i) { summaries[i].emplace(summarise(dir, labels[i], allowed)); });
  index.notes.reserve(labels.size());
  for (auto& summary : summaries) index.notes.push_back(std::move(*summary));
  return index;
}

std::string to_json_text(const NoteIndex& index) {
  std::string out;
  std::size_t guess = 64;
  for (const auto& label : index.scan.files) guess += label.size() + 96;
  for (const auto& note : index.notes) guess += note ? note->head.size() : 128;
  out.reserve(guess);
  out += R"({"folders":)";
  out += Json(index.scan.folders).dump(-1, ' ', false, Json::error_handler_t::replace);
  out += index.scan.truncated ? R"(,"truncated":true)" : R"(,"truncated":false)";
  if (!index.scan.unreadable.empty()) {
    out += R"(,"unreadable":)";
    out += to_json(index.scan.unreadable).dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  out += R"(,"notes":[)";
  for (std::size_t i = 0; i < index.notes.size(); ++i) {
    const auto& note = index.notes[i];
    if (i > 0) out += ',';
    out += R"({"path":)";
    json::append_string(out, index.scan.files[i]);
    if (!note) {
      out += R"(,"error":)";
      // A failure text may name a path as the disk holds it.
      json::append_string(out, lossy_utf8(note.error()));
      out += '}';
      continue;
    }
    out += R"(,"revision":)";
    json::append_string(out, note->revision);
    out += R"(,"size":)";
    out += std::to_string(note->size);
    if (note->lossy) out += R"(,"lossy":true)";
    out += R"(,"head":)";
    json::append_string(out, note->head);
    out += note->complete ? R"(,"complete":true})" : "}";
  }
  out += "]}";
  return out;
}

}  // namespace plumea_lib::workspace
