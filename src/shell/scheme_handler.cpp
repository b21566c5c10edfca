#include "scheme_handler.hpp"

#include <string>

#include <libsoup/soup.h>

#include "assets/asset_lookup.hpp"
#include "origin.hpp"

namespace plumea::shell {

namespace {

void answer(WebKitURISchemeRequest* request, gpointer table_data) {
  const auto& table = *static_cast<const manifest::EmbeddedAssetTable*>(table_data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  auto response = answer_asset_request(table, uri ? uri : "");

  auto* body = new std::string(std::move(response.body));
  g_autoptr(GBytes) bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer owned) { delete static_cast<std::string*>(owned); }, body);
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(bytes);

  g_autoptr(WebKitURISchemeResponse) reply =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(reply, static_cast<guint>(response.status),
                                        soup_status_get_phrase(static_cast<guint>(response.status)));
  webkit_uri_scheme_response_set_content_type(reply, response.content_type.c_str());
  // The manifest has no content-security policy, so no policy header is ever added.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", response.content_type.c_str());
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", std::string(embedded_origin).c_str());
  webkit_uri_scheme_response_set_http_headers(reply, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, reply);
}

}  // namespace

void register_page_scheme(WebKitWebContext* context, const manifest::EmbeddedAssetTable& table) {
  const std::string scheme(embedded_scheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), &answer, const_cast<manifest::EmbeddedAssetTable*>(&table),
                                         nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace plumea::shell
