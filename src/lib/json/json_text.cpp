/*
 * Escapes text for JSON by copying unescaped stretches whole and writing escapes between them.
 */
#include "json_text.hpp"

namespace plumea_lib::json {

void append_string(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass for control
    // characters without this cast.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    // For a"b the quote at index 1 flushes "a" and sets run to 2; the final append adds "b".
    out.append(text, run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 0xF];
    }
  }
  out.append(text, run, std::string_view::npos);
  out += '"';
}

}  // namespace plumea_lib::json
