#pragma once
// The compact index the notes list is drawn from: one walk of the workspace and, for each
// note found, what the list needs (revision, size, whether the bytes were UTF-8, and the
// note's head) without its body. Each note is read whole by the batch read's rules, so
// its outcome (and failure text) is the one `read_notes` gives for it.

#include <cstdint>
#include <string>
#include <vector>

#include "lib/app_handle.hpp"
#include "lib/result.hpp"
#include "note_batch.hpp"

namespace plumea_lib::workspace {

struct NoteSummary {
  std::string revision;
  std::uint64_t size = 0;  // of the file, in bytes
  bool lossy = false;      // as the batch read tells it
  std::string head;        // see note_head.hpp
  bool complete = false;   // the head is the whole text
};

struct NoteIndex {
  NoteScan scan;                           // `files` are the notes' labels, in walk order
  std::vector<Result<NoteSummary>> notes;  // one per label of `scan.files`
};

// How many threads read the notes of one index.
unsigned index_threads();

// Walks the root as `scan_notes` does and summarises every note found, reading them on
// `threads` threads; the order stays the walk's. Fails only as `scan_notes` fails.
Result<NoteIndex> index_notes(const WorkspaceRoot& root, const ScopeCheck& allowed, unsigned threads = index_threads());

// The reply as JSON text, written straight from the index (ten thousand notes make a
// reply of megabytes, which a JSON tree would copy twice):
// { folders, truncated, unreadable?, notes: [{path, revision, size, lossy?, head, complete?} | {path, error}] }
std::string to_json_text(const NoteIndex& index);

}  // namespace plumea_lib::workspace
