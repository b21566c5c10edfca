#include "origin.hpp"

#include <string>

#include <glib.h>

namespace plumea::shell {

namespace {

GUri* parse(std::string_view uri) {
  const std::string text(uri);
  return g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
}

}  // namespace

bool is_embedded_address(std::string_view uri) {
  // The view's own addresses take the short way: the origin followed by the start of a
  // path cannot name another host, port or user.
  if (uri.starts_with(embedded_root)) return true;
  g_autoptr(GUri) parsed = parse(uri);
  if (!parsed) return false;
  const char* scheme = g_uri_get_scheme(parsed);
  const char* host = g_uri_get_host(parsed);
  return scheme && host && std::string_view(scheme) == embedded_scheme && std::string_view(host) == embedded_host &&
         g_uri_get_port(parsed) == -1 && g_uri_get_userinfo(parsed) == nullptr;
}

bool may_open_externally(std::string_view uri) {
  g_autoptr(GUri) parsed = parse(uri);
  if (!parsed) return false;
  const std::string_view scheme = g_uri_get_scheme(parsed);
  if (scheme == "mailto") return true;
  const char* host = g_uri_get_host(parsed);
  return (scheme == "http" || scheme == "https") && host && *host;
}

}  // namespace plumea::shell
