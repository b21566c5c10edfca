/*
 * Answers WebKit's requests for the page scheme: the note-bodies path goes to its own endpoint,
 * and other requests are looked up in the embedded asset table. register_page_scheme() gives
 * WebKit the callback together with the table's address, which answer() casts back on each
 * request. Asset answers then go through finish_scheme_request(), which turns status, headers and
 * body into a WebKit response.
 */
#include "scheme_handler.hpp"

#include <string>

#include <libsoup/soup.h>

#include "assets/asset_lookup.hpp"
#include "note_bodies_endpoint.hpp"
#include "origin.hpp"

namespace plumea::shell {

namespace {

void answer(WebKitURISchemeRequest* request, gpointer table_data) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (path != nullptr && is_note_bodies_path(path)) {
    answer_note_bodies(request);
    return;
  }
  const auto& table = *static_cast<const manifest::EmbeddedAssetTable*>(table_data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  auto response = answer_asset_request(table, uri ? uri : "");
  // The manifest has no content-security policy, so no policy header is ever added.
  finish_scheme_request(request, {response.status,
                                  std::move(response.content_type),
                                  std::move(response.body),
                                  {{"Access-Control-Allow-Origin", std::string(embedded_origin)}}});
}

}  // namespace

void finish_scheme_request(WebKitURISchemeRequest* request, SchemeAnswer answer) {
  // The body moves to the heap because WebKit may read the stream after this function has
  // returned. The bytes object owns the string, and its free callback deletes it when the last
  // reference goes.
  auto* body = new std::string(std::move(answer.body));
  g_autoptr(GBytes) bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer owned) { delete static_cast<std::string*>(owned); }, body);
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(bytes);

  g_autoptr(WebKitURISchemeResponse) reply =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(reply, static_cast<guint>(answer.status),
                                        soup_status_get_phrase(static_cast<guint>(answer.status)));
  webkit_uri_scheme_response_set_content_type(reply, answer.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", answer.content_type.c_str());
  for (const auto& [name, value] : answer.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(reply, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, reply);
}

void register_page_scheme(WebKitWebContext* context, const manifest::EmbeddedAssetTable& table) {
  const std::string scheme(embedded_scheme);
  // The const is cast away only because user data is a plain void pointer; answer() reads the
  // table as const again. The table is not owned here, so no destroy callback is passed.
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), &answer,
                                         const_cast<manifest::EmbeddedAssetTable*>(&table), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace plumea::shell
