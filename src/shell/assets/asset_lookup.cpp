/*
 * Turns a page address into a response from Brotli-compressed entries. answer_asset_request cuts
 * the address down to a path, find_asset tries several keys for it, and lookup fetches and
 * decompresses each candidate through decode_brotli. The path is percent-decoded once for the key
 * and again for the content type.
 */
#include "asset_lookup.hpp"

#include <algorithm>
#include <array>

#include <brotli/decode.h>
#include <fmt/format.h>
#include <glib.h>

#include "assets/content_type.hpp"
#include "origin.hpp"

namespace plumea::shell {

namespace {

constexpr size_t chunk_size = 4096;

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Since both kinds of miss give nullopt, find_asset simply goes on to its next candidate.
std::optional<FoundAsset> lookup(const EmbeddedAssetTable& table, std::string key) {
  auto it = table.entries.find(key);
  if (it == table.entries.end()) return std::nullopt;
  auto bytes = decode_brotli(it->second);
  if (!bytes) return std::nullopt;  // a damaged entry counts as missing
  return FoundAsset{std::move(key), std::move(*bytes)};
}

}  // namespace

std::optional<std::string> decode_brotli(std::span<const std::uint8_t> stored) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!state) return std::nullopt;
  std::string out;
  out.reserve(stored.size());
  std::array<uint8_t, chunk_size> input{};
  std::array<uint8_t, chunk_size> output{};
  size_t consumed = 0;
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT;
  size_t available_in = 0;
  const uint8_t* next_in = input.data();
  while (true) {
    // Input is refilled only when the decoder asks for it. When it wants more output room instead,
    // the unread input stays in place and the loop just offers an empty output buffer.
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) {
      // Leaves result at NEEDS_MORE_INPUT, which the check after the loop rejects; empty input
      // ends here too.
      if (consumed == stored.size()) break;  // truncated stream
      const size_t take = std::min(chunk_size, stored.size() - consumed);
      std::copy_n(stored.data() + consumed, take, input.data());
      consumed += take;
      available_in = take;
      next_in = input.data();
    }
    size_t available_out = output.size();
    uint8_t* next_out = output.data();
    result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, nullptr);
    // available_out is the room left over: with 96 of 4096 bytes unused, 4000 are appended.
    out.append(reinterpret_cast<const char*>(output.data()), output.size() - available_out);
    if (result == BROTLI_DECODER_RESULT_SUCCESS || result == BROTLI_DECODER_RESULT_ERROR) break;
  }
  BrotliDecoderDestroyInstance(state);
  // Trailing bytes after the end of the stream are as much a fault as a cut-off stream.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0 || consumed != stored.size()) {
    return std::nullopt;
  }
  return out;
}

std::string percent_decode_lossy(std::string_view path) {
  std::string bytes;
  bytes.reserve(path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    // Both digits must lie inside the path: "%41" becomes "A" (4 * 16 + 1 = 65), while a final
    // "%4" is copied unchanged.
    if (path[i] == '%' && i + 2 < path.size()) {
      const int hi = hex_value(path[i + 1]);
      const int lo = hex_value(path[i + 2]);
      if (hi >= 0 && lo >= 0) {
        bytes += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    bytes += path[i];
  }
  g_autofree char* valid = g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size()));
  return valid;
}

std::optional<FoundAsset> find_asset(const EmbeddedAssetTable& table, std::string_view requested) {
  std::string_view trimmed = requested;
  // Drops one slash before decoding, so "/docs/" and "/docs" try the same keys, and "/" becomes
  // empty and names the index page.
  if (trimmed.ends_with('/')) trimmed.remove_suffix(1);
  std::string path = percent_decode_lossy(trimmed);
  if (path.empty()) {
    path = "index.html";
  } else if (path.front() == '/') {
    path.erase(0, 1);
  }
  // Table keys are looked up with a leading slash: "/a" was cut to "a" and gets it back, and "//a"
  // also ends as "/a".
  const std::string key = path.starts_with('/') ? path : "/" + path;

  if (auto found = lookup(table, key)) return found;
  if (auto found = lookup(table, key + ".html")) return found;
  if (auto found = lookup(table, key + "/index.html")) return found;
  // An unknown path therefore gets the index page with status 200, not an error.
  return lookup(table, "/index.html");
}

AssetResponse answer_asset_request(const EmbeddedAssetTable& table, std::string_view uri) {
  const auto cut = uri.find_first_of("?#");
  if (cut != std::string_view::npos) uri = uri.substr(0, cut);
  std::string_view path;
  // An address outside the embedded origin leaves the path empty, which also resolves to the index
  // page.
  if (uri.starts_with(embedded_origin)) path = uri.substr(embedded_origin.size());

  auto found = find_asset(table, path);
  if (!found) return {500, "text/plain", fmt::format("asset not found: {}", path)};
  // The extension comes from the requested path, not from the key that was found.
  auto type = content_type_of(found->bytes, percent_decode_lossy(path));
  return {200, std::move(type), std::move(found->bytes)};
}

}  // namespace plumea::shell
