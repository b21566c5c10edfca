#pragma once
// The page files the program carries: a read-only map from the file's path below the
// page build folder (with a leading "/") to its Brotli-compressed bytes. Generated at
// build time from dist/; several keys may share one stored copy.

#include <cstdint>
#include <map>
#include <span>
#include <string>

namespace plumea::manifest {

struct EmbeddedAssetTable {
  std::map<std::string, std::span<const std::uint8_t>, std::less<>> entries;
};

// The table compiled into this program.
const EmbeddedAssetTable& embedded_asset_table();

}  // namespace plumea::manifest
