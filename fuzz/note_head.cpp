// The head of a note for the notes list. Input: a note's bytes, taken as the batch read
// takes them (ill-formed UTF-8 as U+FFFD). The head is a prefix of the text, valid UTF-8,
// within its cap, ends at a line's end unless a cap or the text's end cut it, is its own
// head, and is complete exactly when it is the whole text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "workspace/note_head.hpp"
#include "workspace/text.hpp"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

bool opens_block(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return text.starts_with("---");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace ws = plumea_lib::workspace;
  const std::string text = ws::lossy_utf8(std::string_view(reinterpret_cast<const char*>(data), size));
  const ws::NoteHead found = ws::note_head(text);
  const std::string_view head = found.head;

  check(std::string_view(text).starts_with(head));
  check(ws::lossy_utf8(head) == head);
  const std::size_t cap = opens_block(text) ? ws::note_head_limit : ws::first_line_limit;
  check(head.size() <= cap);
  check(found.complete == (head.size() == text.size()));
  // Short of a cap (a character cut off at it takes up to 3 bytes), an incomplete head
  // ends right after a line ending.
  if (!found.complete && head.size() + 3 < cap) check(!head.empty() && (head.back() == '\n' || head.back() == '\r'));
  const ws::NoteHead again = ws::note_head(head);
  check(again.head == head && again.complete);
  return 0;
}
