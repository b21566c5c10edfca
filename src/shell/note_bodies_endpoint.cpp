/*
 * Serves note bodies over the page's own URI scheme. open_note_bodies_read stores a read under a
 * token and returns an address carrying it; a request for that address reaches answer_note_bodies,
 * which claims the read only if from_asking_page accepts the sender. The read then runs on a
 * worker and its bytes go back from the main thread.
 */
#include "note_bodies_endpoint.hpp"

#include <exception>
#include <memory>

#include <libsoup/soup.h>

#include "body_reads.hpp"
#include "bridge.hpp"
#include "origin.hpp"
#include "scheme_handler.hpp"
#include "shell_app.hpp"
#include "threading.hpp"

namespace plumea::shell {

namespace {

// A function-local static is initialised once even under concurrent first calls, which matters
// because reads may be opened from any thread.
BodyReads& body_reads() {
  static BodyReads reads;
  return reads;
}

// The check every command call passes, made again because any page can send a request here.
bool from_asking_page(WebKitURISchemeRequest* request, const PendingBodyRead& read) {
  // An app that is not a ShellApp, or has no main window, leaves `main` null, so the request is
  // refused.
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  auto* shell = dynamic_cast<ShellApp*>(read.app);
  Window* main = shell ? shell->window("main") : nullptr;
  const bool from_main_view = main != nullptr && view != nullptr && main->web_view() == view;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* origin = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr;
  const char* referer = headers ? soup_message_headers_get_one(headers, "Referer") : nullptr;
  return body_fetch_admitted(from_main_view, view ? webkit_web_view_get_uri(view) : nullptr, method ? method : "",
                             origin, referer);
}

void finish_bodies(WebKitURISchemeRequest* request, int status, std::string body) {
  finish_scheme_request(request,
                        {status, "application/octet-stream", std::move(body), {{"Cache-Control", "no-store"}}});
}

}  // namespace

plumea_lib::Result<std::string> open_note_bodies_read(plumea_lib::AppHandle& app, std::function<std::string()> read) {
  try {
    const std::string token = body_reads().add({std::move(read), &app});
    return std::string(embedded_origin) + std::string(note_bodies_prefix) + token;
  } catch (const std::exception& error) {
    return plumea_lib::fail(std::string("Unable to open the notes' bodies: ") + error.what());
  }
}

bool body_fetch_admitted(bool from_main_view, const char* view_uri, std::string_view method, const char* origin,
                         const char* referer) {
  // A same-origin GET normally carries no Origin header, so null passes; the text "null" that an
  // opaque origin sends fails the comparison.
  return from_main_view && caller_allowed("main", view_uri) && method == "GET" &&
         (origin == nullptr || std::string_view(origin) == embedded_origin) && referer != nullptr &&
         is_embedded_address(referer);
}

bool is_note_bodies_path(std::string_view path) { return path.starts_with(note_bodies_prefix); }

void answer_note_bodies(WebKitURISchemeRequest* request) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  // The caller must have checked is_note_bodies_path first: substr throws std::out_of_range when
  // the path is shorter than the prefix.
  const std::string token = std::string(path ? path : "").substr(note_bodies_prefix.size());
  auto pending =
      body_reads().take(token, [request](const PendingBodyRead& read) { return from_asking_page(request, read); });
  if (!pending) {
    finish_bodies(request, 404, {});
    return;
  }
  // This reference keeps the request alive while the worker reads; the main-thread step drops it
  // after finishing.
  g_object_ref(request);
  spawn([request, read = std::move(pending->read)] {
    int status = 200;
    auto body = std::make_shared<std::string>();
    try {
      *body = read();
    } catch (const std::exception&) {
      status = 500;  // memory ran out: the page reads the notes another way
    }
    post_to_main([request, status, body] {
      finish_bodies(request, status, std::move(*body));
      g_object_unref(request);
    });
  });
}

}  // namespace plumea::shell
