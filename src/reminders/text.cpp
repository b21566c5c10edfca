/*
 * Validates, trims and prepares text for display by decoding UTF-8 one sequence at a time.
 * decode_one alone judges the bytes: the forward loops advance by the length it reports, and
 * decode_last applies it to growing suffixes to step backwards. The system error text is built
 * separately and uses none of this.
 */
#include "text.hpp"

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

#include <fmt/format.h>

namespace plumea_lib::reminders {
namespace {

struct Decoded {
  char32_t code_point;
  std::size_t length;
};

// Decodes one well-formed UTF-8 sequence at the start of `bytes` (no overlong forms,
// no surrogates, nothing above U+10FFFF).
std::optional<Decoded> decode_one(std::string_view bytes) {
  if (bytes.empty()) return std::nullopt;
  const auto b0 = static_cast<unsigned char>(bytes[0]);
  if (b0 < 0x80) return Decoded{b0, 1};
  std::size_t length;
  char32_t cp;
  // The smallest code point that needs this many bytes. It exposes overlong forms: C0 80 decodes
  // to 0, which is below 0x80.
  char32_t min;
  // The lead byte's high bits give the length and its low bits start the value. E2 82 AC goes from
  // 0x2 to 0x82 to 0x20AC.
  if ((b0 & 0xE0) == 0xC0) {
    length = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return std::nullopt;
  }
  if (bytes.size() < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  return Decoded{cp, length};
}

bool is_white_space(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
         cp == 0x3000;
}

// The start of the UTF-8 sequence that ends at `end` (exclusive), if it is well-formed.
std::optional<Decoded> decode_last(std::string_view text, std::size_t end) {
  // The sequence must fill the whole suffix. For 'a' followed by a stray 80, the two-byte suffix
  // decodes as 'a' with length 1; without the length test, that 'a' would be taken for the last
  // character.
  for (std::size_t length = 1; length <= 4 && length <= end; ++length) {
    auto decoded = decode_one(text.substr(end - length, length));
    if (decoded && decoded->length == length) return decoded;
  }
  return std::nullopt;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    // ASCII runs are the common case; skip them quickly.
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    auto decoded = decode_one(bytes.substr(i));
    if (!decoded) return false;
    i += decoded->length;
  }
  return true;
}

std::string display_path(const std::filesystem::path& path) {
  const std::string& bytes = path.native();
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    auto decoded = decode_one(std::string_view(bytes).substr(i));
    if (decoded) {
      out.append(bytes, i, decoded->length);
      i += decoded->length;
    } else {
      // One replacement per bad byte, stepping a single byte so that a good character right after
      // it is kept. A cut-off E2 82 at the end therefore shows as two.
      out.append("\xEF\xBF\xBD");
      ++i;
    }
  }
  return out;
}

// Malformed bytes stop the trimming at their end and stay in the result, which is a view into the
// caller's text and lives no longer than it.
std::string_view trim_white_space(std::string_view text) {
  while (!text.empty()) {
    auto decoded = decode_one(text);
    if (!decoded || !is_white_space(decoded->code_point)) break;
    text.remove_prefix(decoded->length);
  }
  while (!text.empty()) {
    auto decoded = decode_last(text, text.size());
    if (!decoded || !is_white_space(decoded->code_point)) break;
    text.remove_suffix(decoded->length);
  }
  return text;
}

std::string os_error_text(int error_number) {
  std::array<char, 256> buffer{};
  // The GNU strerror_r returns the text, which may or may not live in `buffer`.
  const char* text = strerror_r(error_number, buffer.data(), buffer.size());
  // Formatting copies the message into the result while `buffer` still exists.
  return fmt::format("{} (os error {})", text, error_number);
}

}  // namespace plumea_lib::reminders
