#include "unicode.hpp"

#include <cstdint>
#include <optional>

namespace plumea_lib::openai {

namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Length of the well-formed UTF-8 sequence at `pos`, or 0 when the bytes there do not
// start one. `partial` reports a sequence that is valid so far but cut off by the end.
std::size_t sequence_length(std::string_view s, std::size_t pos, bool* partial = nullptr) {
  if (partial) *partial = false;
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) return 1;
  std::size_t need;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t i = 1; i < need; ++i) {
    if (pos + i >= s.size()) {
      if (partial) *partial = true;
      return 0;
    }
    const auto b = static_cast<unsigned char>(s[pos + i]);
    const unsigned char min = i == 1 ? lo : 0x80;
    const unsigned char max = i == 1 ? hi : 0xBF;
    if (b < min || b > max) return 0;
  }
  return need;
}

// Number of bytes of the invalid subpart at `pos`: the longest prefix of a valid
// sequence, at least one byte.
std::size_t invalid_length(std::string_view s, std::size_t pos) {
  std::size_t n = 1;
  for (std::size_t len = 1; len < 4 && pos + len <= s.size(); ++len) {
    bool partial = false;
    if (sequence_length(s.substr(0, pos + len), pos, &partial) == 0 && partial) n = len;
  }
  return n;
}

char32_t decode_at(std::string_view s, std::size_t pos, std::size_t len) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (len == 1) return b0;
  char32_t c = b0 & (0xFF >> (len + 1));
  for (std::size_t i = 1; i < len; ++i) c = (c << 6) | (static_cast<unsigned char>(s[pos + i]) & 0x3F);
  return c;
}

// The code point that ends just before `end`, with its start, in valid UTF-8.
std::size_t previous_start(std::string_view s, std::size_t end) {
  std::size_t start = end - 1;
  while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
  return start;
}

}  // namespace

std::string_view trim(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const auto len = sequence_length(text, begin);
    if (len == 0 || !is_white_space(decode_at(text, begin, len))) break;
    begin += len;
  }
  std::size_t end = text.size();
  while (end > begin) {
    const auto start = previous_start(text, end);
    const auto len = sequence_length(text, start);
    if (len != end - start || !is_white_space(decode_at(text, start, len))) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

bool is_blank(std::string_view text) { return trim(text).empty(); }

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t pos = 0; pos < bytes.size();) {
    const auto len = sequence_length(bytes, pos);
    if (len == 0) return false;
    pos += len;
  }
  return true;
}

std::string decode_utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) {
    const auto len = sequence_length(bytes, pos);
    if (len > 0) {
      out.append(bytes.substr(pos, len));
      pos += len;
    } else {
      out.append("\xEF\xBF\xBD");
      pos += invalid_length(bytes, pos);
    }
  }
  return out;
}

std::size_t count_chars(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

std::string Utf8StreamDecoder::feed(std::string_view piece) {
  m_pending.append(piece);
  // Hold back a trailing sequence that is valid so far but incomplete.
  std::size_t keep_from = m_pending.size();
  for (std::size_t back = 1; back <= 3 && back <= m_pending.size(); ++back) {
    const std::size_t pos = m_pending.size() - back;
    const auto b = static_cast<unsigned char>(m_pending[pos]);
    if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    bool partial = false;
    if (b >= 0x80 && sequence_length(m_pending, pos, &partial) == 0 && partial) keep_from = pos;
    break;
  }
  std::string out = decode_utf8_lossy(std::string_view(m_pending).substr(0, keep_from));
  m_pending.erase(0, keep_from);
  return out;
}

}  // namespace plumea_lib::openai
