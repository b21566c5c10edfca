#pragma once
// Reading a whole workspace in few calls: one walk of the note folders, and reads of
// many notes with their revisions. Both work from one descriptor of the canonical
// root, so a link or a rename cannot lead a read outside it, and each note's
// revision comes from the same status as the bytes it describes.
//
// Every note is judged by the rules of the single-note read (guard, Markdown name,
// folder, the page's file scope); a note that fails carries its own message and the
// others still load.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/app_handle.hpp"
#include "guard.hpp"
#include "lib/result.hpp"
#include "rooted.hpp"

namespace plumea_lib::workspace {

namespace fs = std::filesystem;

// Folders are read down to this level below the root (the root is level 0).
inline constexpr int max_scan_depth = 12;

// Whether the page's file operations may reach this (canonical) path.
using ScopeCheck = std::function<bool(const fs::path& path)>;

// A folder below the root that the walk could not list, and why.
struct UnreadableFolder {
  std::string label;
  std::string error;  // as the folder's own listing would fail
};

struct NoteScan {
  std::vector<std::string> folders;  // labels of every folder walked below the root
  std::vector<std::string> files;    // labels of the Markdown files found
  bool truncated = false;            // folders lay deeper than the walk reads
  std::vector<UnreadableFolder> unreadable;
};

// Walks the root: folders named with a leading ".", `node_modules`, and `data` at the
// root are passed over; links are neither followed nor listed. A folder below the root
// that cannot be listed (no permission, outside the scope, swapped for a file or a link
// while the walk ran) is kept among the folders and reported with its failure, and the
// rest is still listed; one that vanished meanwhile is left out. Fails only when the
// root itself cannot be listed.
Result<NoteScan> scan_notes(const WorkspaceRoot& root, const ScopeCheck& allowed);

struct NoteRead {
  std::string text;        // the bytes as UTF-8, ill-formed sequences as U+FFFD
  std::string revision;    // of the status the bytes were read under
  bool lossy = false;      // the bytes were not valid UTF-8
  std::uint64_t size = 0;  // how many bytes were read
};

using NoteReadOutcome = Result<NoteRead>;

// The walk of `scan_notes` from a root already opened.
Result<NoteScan> scan_notes_in(const RootedDir& root, const ScopeCheck& allowed);

// Reads one note of a batch below a root already opened, as `read_notes` does.
// Thread-safe: notes of one root may be read concurrently.
NoteReadOutcome read_note_in(const RootedDir& root, std::string_view relative, const ScopeCheck& allowed);

// Reads one note as the page's single read does.
NoteReadOutcome read_note(const WorkspaceRoot& root, std::string_view relative, const ScopeCheck& allowed);

// The most notes one batch read takes: the page asks for a thousand at a time, and a
// bound keeps one call from holding a file worker and memory for minutes.
inline constexpr std::size_t max_notes_per_read = 5000;
// Refuses a batch of more than that many notes, before anything is read:
// "One read takes at most 5000 notes; {n} were asked for."
Result<void> ensure_batch_fits(std::size_t count);

// Reads the notes in order; a failure stays with its note. When the root itself
// cannot be opened, every note carries that failure.
std::vector<NoteReadOutcome> read_notes(const WorkspaceRoot& root, const std::vector<std::string>& relatives,
                                        const ScopeCheck& allowed);
// The same, handing each outcome to `take` as soon as it is read, so a caller that keeps
// only a summary or a copy never holds every text at once.
void read_notes_each(const WorkspaceRoot& root, const std::vector<std::string>& relatives, const ScopeCheck& allowed,
                     const std::function<void(NoteReadOutcome)>& take);

Json to_json(const NoteScan& scan);
Json to_json(const std::vector<UnreadableFolder>& unreadable);  // [{path, error}]
Json to_json(const NoteReadOutcome& outcome);

}  // namespace plumea_lib::workspace
