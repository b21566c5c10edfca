#pragma once
// Text helpers shared by the AI module: Unicode white-space trimming, UTF-8 checks
// and decoding that never fails (invalid sequences become U+FFFD).

#include <cstddef>
#include <string>
#include <string_view>

namespace plumea_lib::openai {

// Removes characters with the Unicode White_Space property from both ends only.
std::string_view trim(std::string_view text);
bool is_blank(std::string_view text);

bool is_valid_utf8(std::string_view bytes);

// Decodes bytes as UTF-8, replacing each maximal invalid subpart with U+FFFD.
std::string decode_utf8_lossy(std::string_view bytes);

// Number of Unicode scalar values in valid UTF-8 text.
std::size_t count_chars(std::string_view text);

// Decodes a body that arrives in pieces: the bytes of a character split between two
// pieces are held back and decoded together with the next piece.
class Utf8StreamDecoder {
 public:
  std::string feed(std::string_view piece);

 private:
  std::string m_pending;
};

}  // namespace plumea_lib::openai
