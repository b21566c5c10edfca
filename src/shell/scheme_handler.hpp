#pragma once
// The plumea:// scheme: answers every request of the web view under the embedded origin
// from the asset table, never from the disk or the network; the notes' body fetches
// (note_bodies_endpoint.hpp) are the one exception.

#include <string>
#include <utility>
#include <vector>

#include <webkit2/webkit2.h>

#include "manifest/embedded_asset_table.hpp"

namespace plumea::shell {

// Registers the scheme on `context` (secure and CORS-enabled). The table must outlive it.
void register_page_scheme(WebKitWebContext* context, const manifest::EmbeddedAssetTable& table);

struct SchemeAnswer {
  int status = 200;
  std::string content_type;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // beyond Content-Type
};

// Finishes `request` with `answer`. Main thread.
void finish_scheme_request(WebKitURISchemeRequest* request, SchemeAnswer answer);

}  // namespace plumea::shell
