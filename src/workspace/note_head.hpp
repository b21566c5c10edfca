#pragma once
// The part of a note the notes list is drawn from: its front-matter block, or its first
// line when it has none. The page's front-matter parser decides what the head means;
// this only bounds how many bytes travel with the list.

#include <cstddef>
#include <string_view>

namespace plumea_lib::workspace {

// A head with a front-matter block is at most this long.
inline constexpr std::size_t note_head_limit = 8192;
// A head without one (the first line only) is at most this long.
inline constexpr std::size_t first_line_limit = 256;

struct NoteHead {
  std::string_view head;  // a prefix of the text, never ending inside a UTF-8 sequence
  bool complete = false;  // the head is the whole text
};

// The head of `text` (UTF-8). A byte-order mark is skipped when looking for the block's
// opening `---` and kept in the head. A block runs through the end of the first later
// line that begins with `---` or `...`, line ending included (LF, CRLF or a lone CR).
NoteHead note_head(std::string_view text);

}  // namespace plumea_lib::workspace
