/*
 * Checks how an asset gets its content type: known opening bytes decide first, and the extension
 * is used only when they match nothing. The extension lookup is also tested alone, with text/html
 * as its fallback.
 */
#include "assets/content_type.hpp"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace plumea::shell {
namespace {

TEST(ContentType, OpeningBytesDecideBeforeTheExtension) {
  using namespace std::string_view_literals;
  // The sv suffix keeps zero bytes inside a literal; without it the RIFF entry would end after
  // \x10 and lose the WEBP mark at offset 8. HTML is recognised in either case and after white
  // space or a byte order mark, but the tag name must end there, so <htmlish> is left to its .css
  // extension.
  const std::vector<std::tuple<std::string_view, std::string_view, std::string_view>> cases = {
      {"\x89PNG\r\n\x1A\n...."sv, "/logo.txt", "image/png"},
      {"<!doctype html><html>"sv, "/page.js", "text/html"},
      {"  \n<HTML lang=en>"sv, "/x", "text/html"},
      {"\xEF\xBB\xBF<!DOCTYPE HTML>"sv, "/x.css", "text/html"},
      {"\xFF\xD8\xFF\xE0"sv, "/photo", "image/jpeg"},
      {"GIF89a.."sv, "/a", "image/gif"},
      {"RIFF\x10\0\0\0WEBPVP8 "sv, "/a", "image/webp"},
      {"wOF2...."sv, "/font", "font/woff2"},
      // Text that merely mentions a tag is judged by its extension.
      {"console.log('<html>')"sv, "/assets/index.js", "text/javascript"},
      {"<htmlish>"sv, "/a.css", "text/css"},
  };
  for (const auto& [bytes, path, type] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(content_type_of(bytes, path), type);
  }
}

TEST(ContentType, ExtensionTable) {
  // Case is ignored, as /x.JS shows. A path whose only dot is in a folder name gets the fallback,
  // like a path with no dot.
  const std::vector<std::pair<std::string_view, std::string_view>> cases = {
      {"/index.html", "text/html"},       {"/a/b.js", "text/javascript"},
      {"/m.mjs", "text/javascript"},      {"/s.css", "text/css"},
      {"/robots.txt", "text/plain"},      {"/d.json", "application/json"},
      {"/i.svg", "image/svg+xml"},        {"/f.ico", "image/vnd.microsoft.icon"},
      {"/t.csv", "text/csv"},             {"/x.JS", "text/javascript"},
      {"/unknown.bin", "text/html"},      {"/no-extension", "text/html"},
      {"/dir.d/file", "text/html"},       {"", "text/html"},
  };
  for (const auto& [path, type] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(content_type_for_extension(path), type);
  }
}

}  // namespace
}  // namespace plumea::shell
