/*
 * Chooses the MIME type of a page file. content_type_of first looks for a known signature in the
 * opening bytes, and only an empty answer sends it to the extension table. The bytes therefore
 * outrank the name: PNG data requested as "/logo.txt" is still "image/png".
 */
#include "content_type.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace plumea::shell {

namespace {

// Only the text is lowered, so the prefix must be given in lower case.
bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

// Markup is recognised only by its tell-tale opening tags, so a script or a style sheet
// that merely contains "<html" somewhere is never taken for a document.
bool looks_like_html(std::string_view bytes) {
  // A UTF-8 byte order mark may stand before the markup, and white space after it is skipped as
  // well.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  while (!bytes.empty() && std::isspace(static_cast<unsigned char>(bytes.front()))) bytes.remove_prefix(1);
  for (std::string_view tag : {"<!doctype html", "<html", "<head", "<body"}) {
    if (starts_with_nocase(bytes, tag)) {
      const auto rest = bytes.substr(tag.size());
      // The tag name must end here: "<header>" begins with "<head" but goes on with "e", so it
      // does not count.
      if (rest.empty() || rest.front() == '>' || std::isspace(static_cast<unsigned char>(rest.front()))) return true;
    }
  }
  return false;
}

}  // namespace

std::string sniff_content_type(std::string_view bytes) {
  using namespace std::string_view_literals;
  if (bytes.starts_with("\x89PNG\r\n\x1A\n"sv)) return "image/png";
  if (bytes.starts_with("\xFF\xD8\xFF"sv)) return "image/jpeg";
  if (bytes.starts_with("GIF87a"sv) || bytes.starts_with("GIF89a"sv)) return "image/gif";
  // Other formats share the RIFF container; the kind stands at bytes 8 to 11, after the size
  // field, hence the minimum of 12 bytes.
  if (bytes.size() >= 12 && bytes.starts_with("RIFF"sv) && bytes.substr(8, 4) == "WEBP"sv) return "image/webp";
  // The sv suffix keeps the leading zero byte. As a plain C string this prefix would be empty and
  // match every file.
  if (bytes.starts_with("\0asm"sv)) return "application/wasm";
  if (bytes.starts_with("%PDF-"sv)) return "application/pdf";
  if (bytes.starts_with("wOF2"sv)) return "font/woff2";
  if (bytes.starts_with("wOFF"sv)) return "font/woff";
  if (looks_like_html(bytes)) return "text/html";
  return "";
}

std::string content_type_for_extension(std::string_view path) {
  // Only the last path segment is searched for a dot, so "/v1.2/readme" has no extension.
  const auto slash = path.rfind('/');
  const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return "text/html";
  // Takes what follows the last dot, in lower case: "app.min.JS" gives "js".
  std::string ext(name.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });

  static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> by_extension{{
      {"html", "text/html"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"css", "text/css"},
      {"txt", "text/plain"},
      {"json", "application/json"},
      {"svg", "image/svg+xml"},
      {"ico", "image/vnd.microsoft.icon"},
      {"csv", "text/csv"},
  }};
  for (const auto& [known, type] : by_extension) {
    if (ext == known) return std::string(type);
  }
  return "text/html";
}

std::string content_type_of(std::string_view bytes, std::string_view requested_path) {
  auto sniffed = sniff_content_type(bytes);
  return sniffed.empty() ? content_type_for_extension(requested_path) : sniffed;
}

}  // namespace plumea::shell
