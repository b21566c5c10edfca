/*
 * Reads JSON values straight from the text, building no tree: a cursor walks forward and checks
 * the grammar as it goes. `read_struct` drives the walk over an object or a positional array and
 * hands each known field to a callback, which reads the value from the same cursor, while unknown
 * keys go through `skip_value`. All of them share one position and one nesting depth. A failure
 * returns at once with the position reached and neither rewinds nor restores the depth, so a
 * cursor is finished after its first error.
 */
#include "json_reader.hpp"

#include <charconv>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "lib/bridge/args.hpp"

namespace plumea_lib::reminders {
namespace {

bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Writes one to four bytes by the size of `cp`: 0xE9 needs two and becomes C3 A9. Surrogate halves
// must be joined or refused beforehand, as `string` does, because nothing here checks for them.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

// The white space is consumed for good, so on return `m_pos` stands on the byte given and the
// caller may read or `bump` from there. At the end of the text the empty optional equals no
// character, which lets `peek() != c` cover that case too.
std::optional<char> JsonCursor::peek() {
  while (m_pos < m_text.size() && is_json_space(m_text[m_pos])) ++m_pos;
  if (m_pos >= m_text.size()) return std::nullopt;
  return m_text[m_pos];
}

bool JsonCursor::eat(char c) {
  if (peek() != c) return false;
  ++m_pos;
  return true;
}

std::string JsonCursor::error(std::string_view message) const {
  // `bump` does not check for the end, so the position is clamped before it is used as a scan
  // limit.
  const auto end = std::min(m_pos, m_text.size());
  std::size_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < end; ++i) {
    if (m_text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  return fmt::format("{} at line {} column {}", message, line, end - line_start);
}

// 128 open containers pass and the 129th is refused. Each successful call needs a `leave` once its
// container closes, or siblings would add up as if they were nested.
Result<void> JsonCursor::enter() {
  if (++m_depth > max_depth) return fail("recursion limit exceeded");
  return {};
}

// Starts exactly at `m_pos`, so callers `peek` first to get past white space. What follows the
// word is not looked at: in "nullx" the `x` is left for the next read to refuse.
Result<void> JsonCursor::literal(std::string_view word) {
  for (char expected : word) {
    if (m_pos >= m_text.size()) return fail("EOF while parsing a value");
    if (m_text[m_pos] != expected) return fail("expected ident");
    ++m_pos;
  }
  return {};
}

Result<void> JsonCursor::null() {
  // An empty text also lands here, and `invalid_type` then reports the end of input instead of a
  // type mismatch.
  if (peek() != 'n') return invalid_type("unit");
  return literal("null");
}

Result<bool> JsonCursor::boolean() {
  const auto next = peek();
  if (next == 't') {
    PLUMEA_TRY_VOID(literal("true"));
    return true;
  }
  if (next == 'f') {
    PLUMEA_TRY_VOID(literal("false"));
    return false;
  }
  return invalid_type("a boolean");
}

Result<std::string> JsonCursor::string() {
  if (peek() != '"') return invalid_type("a string");
  ++m_pos;
  std::string out;
  while (true) {
    // Copy the plain run up to the next quote, escape or control character in one go.
    const auto run_start = m_pos;
    while (m_pos < m_text.size()) {
      // Where `char` is signed, bytes of multi-byte UTF-8 characters are negative and would pass
      // for control characters without this cast.
      const auto c = static_cast<unsigned char>(m_text[m_pos]);
      if (c == '"' || c == '\\' || c < 0x20) break;
      ++m_pos;
    }
    out.append(m_text, run_start, m_pos - run_start);
    if (m_pos >= m_text.size()) return fail("EOF while parsing a string");
    const char c = m_text[m_pos++];
    if (c == '"') return out;
    // The run stops only at a quote, a backslash or a control character, so with the first two
    // ruled out this byte is a control character.
    if (c != '\\') return fail("control character (\\u0000-\\u001F) found while parsing a string");
    if (m_pos >= m_text.size()) return fail("EOF while parsing a string");
    const char escape = m_text[m_pos++];
    switch (escape) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case '/': out += '/'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        auto read_hex4 = [&]() -> Result<char32_t> {
          if (m_pos + 4 > m_text.size()) {
            // Moves to the end so that the error points at where the text ran out, not at the
            // start of the cut-off digits.
            m_pos = m_text.size();
            return fail("EOF while parsing a string");
          }
          char32_t value = 0;
          for (int i = 0; i < 4; ++i) {
            const int digit = hex_value(m_text[m_pos]);
            if (digit < 0) return fail("invalid escape");
            value = (value << 4) | static_cast<char32_t>(digit);
            ++m_pos;
          }
          return value;
        };
        PLUMEA_TRY(unit, read_hex4());
        char32_t cp = unit;
        if (unit >= 0xDC00 && unit <= 0xDFFF) return fail("lone trailing surrogate in hex escape");
        if (unit >= 0xD800 && unit <= 0xDBFF) {
          if (m_text.substr(m_pos, 2) != "\\u") return fail("unexpected end of hex escape");
          m_pos += 2;
          PLUMEA_TRY(low, read_hex4());
          if (low < 0xDC00 || low > 0xDFFF) return fail("lone leading surrogate in hex escape");
          // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
          // 0x1F600.
          cp = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
        append_utf8(out, cp);
        break;
      }
      default: return fail("invalid escape");
    }
  }
}

// Checks the JSON grammar by hand first, then converts the span found. Whole numbers stay exact
// while they fit 64 bits: 18446744073709551615 is `non_negative`, one more becomes `floating`.
// Only the value member that matches `kind` is meaningful.
Result<JsonCursor::Number> JsonCursor::number() {
  // Called only to pass white space, so that `start` falls on the number itself.
  peek();
  const auto start = m_pos;
  // Reading past the end yields a zero byte, which matches no digit, sign, point or exponent, so
  // the checks below need no bounds tests.
  auto at = [&](std::size_t i) { return i < m_text.size() ? m_text[i] : '\0'; };
  bool negative = false;
  if (at(m_pos) == '-') {
    negative = true;
    ++m_pos;
  }
  if (!is_digit(at(m_pos))) return m_pos >= m_text.size() ? fail("EOF while parsing a value") : fail("invalid number");
  // A leading zero must stand alone: "0" and "0.5" pass, "01" is refused.
  if (at(m_pos) == '0') {
    ++m_pos;
    if (is_digit(at(m_pos))) return fail("invalid number");
  } else {
    while (is_digit(at(m_pos))) ++m_pos;
  }
  bool integral = true;
  if (at(m_pos) == '.') {
    integral = false;
    ++m_pos;
    if (!is_digit(at(m_pos))) return fail("invalid number");
    while (is_digit(at(m_pos))) ++m_pos;
  }
  if (at(m_pos) == 'e' || at(m_pos) == 'E') {
    integral = false;
    ++m_pos;
    if (at(m_pos) == '+' || at(m_pos) == '-') ++m_pos;
    if (!is_digit(at(m_pos))) return fail("invalid number");
    while (is_digit(at(m_pos))) ++m_pos;
  }
  const char* first = m_text.data() + start;
  const char* last = m_text.data() + m_pos;
  Number n{};
  if (integral) {
    if (!negative) {
      auto [ptr, ec] = std::from_chars(first, last, n.unsigned_value);
      if (ec == std::errc{} && ptr == last) {
        n.kind = Number::Kind::non_negative;
        return n;
      }
    } else {
      // The span still includes the minus sign. "-0" ends up here as well, as kind `negative` with
      // the value 0.
      auto [ptr, ec] = std::from_chars(first, last, n.signed_value);
      if (ec == std::errc{} && ptr == last) {
        n.kind = Number::Kind::negative;
        return n;
      }
    }
  }
  // Integers too large for 64 bits are read as floating point, like every other number.
  auto [ptr, ec] = std::from_chars(first, last, n.floating_value);
  // A value beyond the range of a double, such as 1e400, is refused and never becomes infinity.
  if (ec != std::errc{} || ptr != last || !std::isfinite(n.floating_value)) return fail("number out of range");
  n.kind = Number::Kind::floating;
  return n;
}

// Expects the cursor on the opening bracket. It and `skip_value` call each other for nested
// values, and `enter` is what bounds that recursion.
Result<void> JsonCursor::skip_container(char close) {
  PLUMEA_TRY_VOID(enter());
  ++m_pos;  // the opening bracket
  const bool object = close == '}';
  const char* eof = object ? "EOF while parsing an object" : "EOF while parsing a list";
  if (eat(close)) {
    leave();
    return {};
  }
  while (true) {
    if (object) {
      const auto next = peek();
      if (!next) return fail(eof);
      if (*next != '"') return fail("key must be a string");
      // The key is decoded and dropped; reading it still checks its escapes.
      PLUMEA_TRY_VOID(string());
      if (!peek()) return fail(eof);
      if (!eat(':')) return fail("expected `:`");
    }
    if (!peek()) return fail(eof);
    PLUMEA_TRY_VOID(skip_value());
    const auto next = peek();
    if (!next) return fail(eof);
    if (*next == close) {
      ++m_pos;
      leave();
      return {};
    }
    if (*next != ',') return fail(object ? "expected `,` or `}`" : "expected `,` or `]`");
    ++m_pos;
    // Without this, "[1,]" would fail in the next round with the vaguer "expected value".
    if (peek() == close) return fail("trailing comma");
  }
}

// Skipped values are checked as strictly as wanted ones, so a malformed value under an unknown key
// still fails the whole read.
Result<void> JsonCursor::skip_value() {
  const auto next = peek();
  if (!next) return fail("EOF while parsing a value");
  switch (*next) {
    case 'n': return literal("null");
    case 't': return literal("true");
    case 'f': return literal("false");
    case '"': {
      PLUMEA_TRY_VOID(string());
      return {};
    }
    case '[': return skip_container(']');
    case '{': return skip_container('}');
    default: {
      if (*next == '-' || is_digit(*next)) {
        PLUMEA_TRY_VOID(number());
        return {};
      }
      return fail("expected value");
    }
  }
}

// Scalars are consumed, so an error made afterwards points behind them, while a container leaves
// the cursor on its opening bracket. A malformed scalar fails with its own error.
Result<std::string> JsonCursor::describe_value() {
  using bridge::describe_json_type;
  const auto next = peek();
  if (!next) return fail("EOF while parsing a value");
  switch (*next) {
    case 'n': PLUMEA_TRY_VOID(literal("null")); return describe_json_type(Json(nullptr));
    case 't': PLUMEA_TRY_VOID(literal("true")); return describe_json_type(Json(true));
    case 'f': PLUMEA_TRY_VOID(literal("false")); return describe_json_type(Json(false));
    case '"': {
      PLUMEA_TRY(text, string());
      return describe_json_type(Json(std::move(text)));
    }
    // A container is named by its kind, before its contents are read.
    case '[': return describe_json_type(Json::array());
    case '{': return describe_json_type(Json::object());
    default: {
      if (*next != '-' && !is_digit(*next)) return fail("expected value");
      PLUMEA_TRY(n, number());
      switch (n.kind) {
        case Number::Kind::non_negative: return describe_json_type(Json(n.unsigned_value));
        case Number::Kind::negative: return describe_json_type(Json(n.signed_value));
        case Number::Kind::floating: return describe_json_type(Json(n.floating_value));
      }
      return fail("expected value");
    }
  }
}

// When the value cannot be described, that error is passed on in place of the type mismatch, since
// it comes first in the text.
tl::unexpected<std::string> JsonCursor::invalid_type(std::string_view expected) {
  auto found = describe_value();
  if (!found) return tl::unexpected(std::move(found).error());
  return fail(fmt::format("invalid type: {}, expected {}", *found, expected));
}

Result<void> JsonCursor::finish() {
  if (peek()) return fail("trailing characters");
  return {};
}

// `shape.may_be_absent` needs an entry for each field. The callbacks get the field's index in
// `shape.fields`, and `read_field` must consume exactly one value. The depth is shared with
// `skip_value`, so structs and skipped containers inside one another count towards the same limit.
Result<void> read_struct(JsonCursor& cursor, const StructShape& shape,
                         const std::function<Result<void>(std::size_t)>& read_field,
                         const std::function<void(std::size_t)>& absent) {
  const auto next = cursor.peek();
  if (!next) return cursor.fail("EOF while parsing a value");
  const auto field_count = shape.fields.size();

  if (*next == '[') {
    PLUMEA_TRY_VOID(cursor.enter());
    cursor.bump();
    for (std::size_t i = 0; i < field_count; ++i) {
      if (i > 0) {
        // The array form needs all fields, even those that may be absent from an object: "[1,2]"
        // for three fields fails with "invalid length 2", and `absent` is not called.
        if (cursor.peek() == ']') {
          return cursor.fail(fmt::format("invalid length {}, expected struct {} with {} elements", i, shape.name,
                                         field_count));
        }
        if (!cursor.peek()) return cursor.fail("EOF while parsing a list");
        if (!cursor.eat(',')) return cursor.fail("expected `,` or `]`");
      } else if (cursor.peek() == ']') {
        return cursor.fail(fmt::format("invalid length 0, expected struct {} with {} elements", shape.name,
                                       field_count));
      }
      if (!cursor.peek()) return cursor.fail("EOF while parsing a list");
      PLUMEA_TRY_VOID(read_field(i));
    }
    if (cursor.eat(']')) {
      cursor.leave();
      return {};
    }
    if (!cursor.peek()) return cursor.fail("EOF while parsing a list");
    // All fields are read by now, so a comma means an extra element or a trailing comma; both get
    // the shape's own message.
    if (cursor.eat(',')) return cursor.fail(shape.too_long_message);
    return cursor.fail("expected `,` or `]`");
  }

  if (*next != '{') return cursor.invalid_type(fmt::format("struct {}", shape.name));

  PLUMEA_TRY_VOID(cursor.enter());
  cursor.bump();
  std::vector<bool> seen(field_count, false);
  if (!cursor.eat('}')) {
    while (true) {
      const auto key_start = cursor.peek();
      if (!key_start) return cursor.fail("EOF while parsing an object");
      if (*key_start != '"') return cursor.fail("key must be a string");
      PLUMEA_TRY(key, cursor.string());
      // `field_count` stands for "no such field". Keys are compared after their escapes are
      // decoded, and repeats of an unknown key are not tracked, so they pass.
      std::size_t index = field_count;
      for (std::size_t i = 0; i < field_count; ++i) {
        if (shape.fields[i] == key) {
          index = i;
          break;
        }
      }
      // A repeated key fails as soon as it is read, whatever its value would be.
      if (index != field_count && seen[index]) return cursor.fail(fmt::format("duplicate field `{}`", key));
      if (!cursor.peek()) return cursor.fail("EOF while parsing an object");
      if (!cursor.eat(':')) return cursor.fail("expected `:`");
      if (index == field_count) {
        PLUMEA_TRY_VOID(cursor.skip_value());
      } else {
        seen[index] = true;
        if (!cursor.peek()) return cursor.fail("EOF while parsing a value");
        PLUMEA_TRY_VOID(read_field(index));
      }
      const auto after = cursor.peek();
      if (!after) return cursor.fail("EOF while parsing an object");
      if (*after == '}') {
        cursor.bump();
        break;
      }
      if (*after != ',') return cursor.fail("expected `,` or `}`");
      cursor.bump();
      // Caught here because the next round would report the brace as "key must be a string".
      if (cursor.peek() == '}') return cursor.fail("trailing comma");
    }
  }
  // Runs after the whole object is read, so a bad value is reported before a missing field. Fields
  // are taken in declaration order: the first required one missing is named, and `absent` may
  // already have run for earlier ones.
  for (std::size_t i = 0; i < field_count; ++i) {
    if (seen[i]) continue;
    if (!shape.may_be_absent[i]) return cursor.fail(fmt::format("missing field `{}`", shape.fields[i]));
    absent(i);
  }
  cursor.leave();
  return {};
}

}  // namespace plumea_lib::reminders
