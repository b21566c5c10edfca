#include "note_head.hpp"

#include <algorithm>

namespace plumea_lib::workspace {

namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// Where the line starting at `pos` ends, its ending (LF, CRLF or a lone CR) included.
std::size_t line_end(std::string_view text, std::size_t pos) {
  const std::size_t stop = text.find_first_of("\r\n", pos);
  if (stop == std::string_view::npos) return text.size();
  if (text[stop] == '\r' && stop + 1 < text.size() && text[stop + 1] == '\n') return stop + 2;
  return stop + 1;
}

// The block's end: through its closing line, or the whole text when it is never closed.
// Lines starting at or past `cap` cannot end inside the head, so the search stops there.
std::size_t block_end(std::string_view text, std::size_t opening, std::size_t cap) {
  for (std::size_t pos = line_end(text, opening); pos < text.size() && pos < cap; pos = line_end(text, pos)) {
    const auto rest = text.substr(pos);
    if (rest.starts_with("---") || rest.starts_with("...")) return line_end(text, pos);
  }
  return text.size();
}

// `end` moved back to the start of the UTF-8 sequence it would cut.
std::size_t whole_characters(std::string_view text, std::size_t end) {
  while (end > 0 && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return end;
}

}  // namespace

NoteHead note_head(std::string_view text) {
  const std::size_t opening = text.starts_with(byte_order_mark) ? byte_order_mark.size() : 0;
  const bool has_block = text.substr(opening).starts_with("---");
  const std::size_t cap = has_block ? note_head_limit : first_line_limit;
  const std::size_t end = has_block ? block_end(text, opening, cap) : line_end(text, opening);
  const std::size_t cut = whole_characters(text, std::min(end, cap));
  return {text.substr(0, cut), cut == text.size()};
}

}  // namespace plumea_lib::workspace
