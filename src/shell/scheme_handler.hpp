#pragma once
// The plumea:// scheme: answers every request of the web view under the embedded origin
// from the asset table, never from the disk or the network.

#include <webkit2/webkit2.h>

#include "manifest/embedded_asset_table.hpp"

namespace plumea::shell {

// Registers the scheme on `context` (secure and CORS-enabled). The table must outlive it.
void register_page_scheme(WebKitWebContext* context, const manifest::EmbeddedAssetTable& table);

}  // namespace plumea::shell
