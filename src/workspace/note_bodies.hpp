#pragma once
// Notes' bodies framed for one byte stream, so they travel as raw UTF-8 instead of
// escaped JSON strings. For each note in order:
//   {"revision":"...","bytes":N}\n  then exactly N bytes of text  ("lossy":true added when so)
//   {"error":"..."}\n               then nothing

#include <string>
#include <vector>

#include "note_batch.hpp"

namespace plumea_lib::workspace {

// Appends one note's frame to `out`.
void append_body_frame(std::string& out, const NoteReadOutcome& outcome);

std::string frame_note_bodies(const std::vector<NoteReadOutcome>& outcomes);

// Reads the notes as `read_notes` does and frames each as it is read, so no note's text
// is held twice.
std::string read_framed_bodies(const WorkspaceRoot& root, const std::vector<std::string>& relatives,
                               const ScopeCheck& allowed);

}  // namespace plumea_lib::workspace
