#pragma once
// Standard Base64 (RFC 4648 alphabet, padded). Decoding is strict: complete groups of
// four, exact padding, no white space, and zero bits left over in the last character.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plumea_lib::openai {

using Bytes = std::vector<std::uint8_t>;

std::string base64_encode(const std::uint8_t* data, std::size_t size);
inline std::string base64_encode(const Bytes& bytes) { return base64_encode(bytes.data(), bytes.size()); }

// The decoded bytes, or nothing when the text is not strict standard Base64.
std::optional<Bytes> base64_decode(std::string_view text);

}  // namespace plumea_lib::openai
