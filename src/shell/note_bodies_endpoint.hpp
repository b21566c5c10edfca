#pragma once
// Note bodies fetched by the page from its own origin instead of through a command's
// reply: `open_note_bodies_read` keeps a one-time read and names its address; the page
// scheme hands requests under `note_bodies_prefix` to `answer_note_bodies`.

#include <functional>
#include <string>
#include <string_view>

#include <webkit2/webkit2.h>

#include "lib/app_handle.hpp"
#include "lib/result.hpp"

namespace plumea::shell {

// A dot-named first folder: the page build emits no such asset, so no page file is shadowed.
inline constexpr std::string_view note_bodies_prefix = "/.plumea-bodies/";

// Keeps `read` (run on a file worker at the fetch) for one fetch within a minute by the
// main view of `app`'s page, and returns the address to fetch. Any thread.
plumea_lib::Result<std::string> open_note_bodies_read(plumea_lib::AppHandle& app, std::function<std::string()> read);

// Whether a body fetch may take its read: it comes from the main view of the page that
// asked while that view shows the embedded origin, it is a GET, and a document of that
// origin sent it. A frame of another origin inside the view names its own origin or its
// own address, or none at all (a no-cors fetch without a referrer); the page's own fetch
// always names its address (the default referrer policy), which no frame can forge.
bool body_fetch_admitted(bool from_main_view, const char* view_uri, std::string_view method, const char* origin,
                         const char* referer);

// Whether a request's path is a body fetch.
bool is_note_bodies_path(std::string_view path);

// Answers a body fetch: 404 with no body unless the token is waiting and the request
// comes from the main view while it shows the embedded origin; the read then runs on a
// file worker and the request is finished on the main thread. Main thread.
void answer_note_bodies(WebKitURISchemeRequest* request);

}  // namespace plumea::shell
