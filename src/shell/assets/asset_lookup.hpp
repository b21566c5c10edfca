#pragma once
// Answers requests under the embedded page origin from the asset table: which file an
// address names, its decoded bytes and its response. Pure functions; every request
// decodes anew, so concurrent requests share nothing but the read-only table.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "manifest/embedded_asset_table.hpp"

namespace plumea::shell {

using plumea::manifest::EmbeddedAssetTable;

// Decodes stored Brotli bytes; nullopt when they are not a complete, valid stream.
std::optional<std::string> decode_brotli(std::span<const std::uint8_t> stored);

// %XX escapes decoded, then read as UTF-8 with invalid sequences replaced by U+FFFD.
// A malformed escape stays as it is.
std::string percent_decode_lossy(std::string_view path);

struct FoundAsset {
  std::string key;
  std::string bytes;
};

// The file for a requested path: the path itself, then with ".html", then with
// "/index.html", then "/index.html"; nullopt when none of them can be decoded.
std::optional<FoundAsset> find_asset(const EmbeddedAssetTable& table, std::string_view path);

struct AssetResponse {
  int status = 200;
  std::string content_type;
  std::string body;
};

// The response to an address (query and fragment ignored). Headers beyond Content-Type
// are the same for every answer: Access-Control-Allow-Origin with the embedded origin.
AssetResponse answer_asset_request(const EmbeddedAssetTable& table, std::string_view uri);

}  // namespace plumea::shell
