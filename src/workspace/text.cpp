/*
 * Turns path bytes into text and back on top of one UTF-8 decoder, `decode_one`, which reports a
 * length of at least one byte even for bad input, so every loop here moves forward. Two
 * conversions serve different ends: `lossy_utf8` gives up what it cannot read and suits messages,
 * while `name_text` escapes it so that `name_bytes` can restore the exact bytes. Both copy
 * well-formed runs whole and break a run only where something has to be replaced. No state is kept
 * between calls.
 */
#include "text.hpp"

#include <cstdint>
#include <optional>

#include "names.hpp"

namespace plumea_lib::workspace {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// The UTF-8 sequence at the start of `s`: its length and code point when well formed,
// else the length of the maximal ill-formed subpart that one U+FFFD replaces.
struct Decoded {
  std::size_t length;
  bool valid;
  char32_t code;
};

// `s` must not be empty, since its first byte is read unchecked. A failure at byte i returns the
// length i, which leaves the offending byte to start the next sequence: E2 82 41 gives an
// ill-formed length of 2, and 41 is then read as "A".
Decoded decode_one(std::string_view s) {
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
  std::uint8_t b0 = byte(0);
  if (b0 < 0x80) return {1, true, b0};
  std::size_t need = 0;
  // The range of the second byte, narrowed below for four lead bytes: E0 and F0 would otherwise
  // allow overlong forms, ED the surrogates, and F4 code points above U+10FFFF. ED A0 80 therefore
  // fails at its second byte and ends up as three ill-formed sequences of one byte each.
  std::uint8_t lo = 0x80, hi = 0xBF;
  char32_t code = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    code = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    code = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    code = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    // 80..C1 and F5..FF cannot start a sequence: they are continuation bytes, leads of overlong
    // forms, or leads past U+10FFFF.
    return {1, false, 0};
  }
  for (std::size_t i = 1; i <= need; ++i) {
    if (i >= s.size()) return {i, false, 0};
    std::uint8_t b = byte(i);
    std::uint8_t min = i == 1 ? lo : 0x80;
    std::uint8_t max = i == 1 ? hi : 0xBF;
    if (b < min || b > max) return {i, false, 0};
    code = (code << 6) | (b & 0x3F);
  }
  return {need + 1, true, code};
}

// The escapes of name_text: U+10FE80..U+10FEFF, encoded F4 8F BA 80 .. F4 8F BB BF.
constexpr char32_t escape_base = 0x10FE00;
// Starts at 0x80 because lower bytes are ASCII, which is well formed and never needs an escape.
constexpr bool is_escape(char32_t code) { return code >= escape_base + 0x80 && code <= escape_base + 0xFF; }

// One byte becomes four: FF is written as F4 8F BB BF.
void append_escape(std::string& out, std::uint8_t byte) {
  const char32_t code = escape_base + byte;
  out.push_back(static_cast<char>(0xF0 | (code >> 18)));
  out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
  out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
  out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
}

// Every escape starts with this byte; text without it needs no decoding.
constexpr char escape_lead = '\xF4';

bool well_formed(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    Decoded d = decode_one(text.substr(pos));
    if (!d.valid) return false;
    pos += d.length;
  }
  return true;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace

std::string lossy_utf8(std::string_view bytes) {
  bool replaced = false;
  return lossy_utf8(bytes, replaced);
}

std::string lossy_utf8(std::string_view bytes, bool& replaced) {
  replaced = false;
  std::string out;
  out.reserve(bytes.size());
  // Well-formed runs are copied whole; only ill-formed bytes are replaced.
  std::size_t run_start = 0, pos = 0;
  while (pos < bytes.size()) {
    if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
      ++pos;
      continue;
    }
    Decoded d = decode_one(bytes.substr(pos));
    if (d.valid) {
      pos += d.length;
      continue;
    }
    out.append(bytes.substr(run_start, pos - run_start));
    out.append(replacement);
    replaced = true;
    pos += d.length;
    run_start = pos;
  }
  // The tail after the last replacement, or the whole input when there was none.
  out.append(bytes.substr(run_start));
  return out;
}

std::string name_text(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t run_start = 0, pos = 0;
  while (pos < bytes.size()) {
    if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
      ++pos;
      continue;
    }
    Decoded d = decode_one(bytes.substr(pos));
    if (d.valid && !is_escape(d.code)) {
      pos += d.length;
      continue;
    }
    out.append(bytes.substr(run_start, pos - run_start));
    // The length is that of the ill-formed part, or 4 for a genuine character from the escape
    // range, which grows to 16 bytes.
    for (std::size_t i = 0; i < d.length; ++i) append_escape(out, static_cast<std::uint8_t>(bytes[pos + i]));
    pos += d.length;
    run_start = pos;
  }
  out.append(bytes.substr(run_start));
  return out;
}

bool has_escaped_bytes(std::string_view text) {
  // F4 is never a continuation byte, so the search can resume one byte after a hit without
  // skipping an escape.
  for (std::size_t pos = text.find(escape_lead); pos != std::string_view::npos;
       pos = text.find(escape_lead, pos + 1)) {
    Decoded d = decode_one(text.substr(pos));
    if (d.valid && is_escape(d.code)) return true;
  }
  return false;
}

// Decodes the escapes, then encodes the result again and compares. The escapes for C3 and A9, for
// example, decode to "é", which `name_text` leaves as it is, so that text is refused.
std::optional<std::string> name_bytes(std::string_view text) {
  if (text.find(escape_lead) == std::string_view::npos) {
    // Without escapes the name is the text itself, when that is UTF-8.
    if (!well_formed(text)) return std::nullopt;
    return std::string(text);
  }
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    Decoded d = decode_one(text.substr(pos));
    if (!d.valid) return std::nullopt;
    if (is_escape(d.code)) {
      out.push_back(static_cast<char>(d.code - escape_base));
    } else {
      out.append(text.substr(pos, d.length));
    }
    pos += d.length;
  }
  // Escapes that spell a sequence name_text keeps as itself would be a second text for it.
  if (name_text(out) != text) return std::nullopt;
  return out;
}

std::string display(const std::filesystem::path& path) { return lossy_utf8(path.native()); }

std::string display_echo(std::string_view bytes) {
  // The limit counts input bytes. The text returned can be longer, as one bad byte becomes the
  // three bytes of U+FFFD.
  if (bytes.size() <= max_echoed_bytes) return lossy_utf8(bytes);
  return lossy_utf8(cut_utf8(bytes, max_echoed_bytes)) + "\xE2\x80\xA6";
}

std::string trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    Decoded d = decode_one(text.substr(begin));
    if (!d.valid || !is_white_space(d.code)) break;
    begin += d.length;
  }
  // The decoder cannot step backwards, so the end is found by a forward scan: `end` moves past
  // each character that is not white space. For " a b " `begin` is 1 and `end` is 4, which keeps
  // the inner space. Text of white space alone leaves both at its size and gives an empty string.
  std::size_t end = begin;
  std::size_t pos = begin;
  while (pos < text.size()) {
    Decoded d = decode_one(text.substr(pos));
    pos += d.length;
    if (!d.valid || !is_white_space(d.code)) end = pos;
  }
  return std::string(text.substr(begin, end - begin));
}

std::string lowercase_to_ascii(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    Decoded d = decode_one(text);
    if (d.valid && d.code >= 'A' && d.code <= 'Z') {
      out.push_back(static_cast<char>(d.code - 'A' + 'a'));
    } else if (d.valid && d.code == 0x212A) {  // KELVIN SIGN
      out.push_back('k');
    } else {
      out.append(text.substr(0, d.length));
    }
    text.remove_prefix(d.length);
  }
  return out;
}

}  // namespace plumea_lib::workspace
