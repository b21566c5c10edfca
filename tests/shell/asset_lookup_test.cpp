/*
 * Checks how answer_asset_request resolves a URI against a table of Brotli-compressed files and
 * returns status, body and content type. AssetTable compresses sample files and owns the bytes
 * that the table's spans point to. A request that matches no usable entry is answered with
 * `/index.html` and status 200, and only a table without that entry gives a 500. The last tests
 * call decode_brotli and percent_decode_lossy directly.
 */
#include "assets/asset_lookup.hpp"

#include <gtest/gtest.h>

#include <brotli/encode.h>

#include <list>
#include <map>
#include <string>
#include <vector>

namespace plumea::shell {
namespace {

using Bytes = std::vector<std::uint8_t>;

// `size` goes in as the buffer's capacity and comes back as the number of bytes written. The
// buffer must be cut to that length, because decode_brotli refuses input with bytes after the end
// of the stream. EXPECT_TRUE is used since the ASSERT macros need a function returning void.
Bytes compress(const std::string& raw) {
  Bytes out(BrotliEncoderMaxCompressedSize(raw.size()) + 16);
  size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(),
                                    reinterpret_cast<const uint8_t*>(raw.data()), &size, out.data()));
  out.resize(size);
  return out;
}

const std::string index_html = "<!doctype html>\n<html lang=\"en\"><head><title>Plumea</title></head></html>\n";
// Contains `<html>` inside a script, so the JavaScript cases also show that such text in a body
// does not turn the type into HTML.
const std::string module_js = "import { a } from './a.js';\nconsole.log('<html>');\n";
const std::string png = std::string("\x89PNG\r\n\x1A\n", 8) + std::string(64, '\x07');

// A table shaped like the real one, with the logo stored once under two keys.
class AssetTable {
 public:
  AssetTable() {
    add("/index.html", index_html);
    add("/assets/index-ry07QEaO.js", module_js);
    add("/assets/index-Ga4-loAH.css", "body{margin:0}");
    add("/robots.txt", "User-agent: *\nAllow: /\n");
    add("/guide.html", "<html><body>guide</body></html>");
    add("/docs/index.html", "<!DOCTYPE HTML><p>docs</p>");
    add("/data.json", "{\"a\":1}");
    add("/logo.png", png);
    // Copies the span and not the bytes, so both keys view one stored file. The logo must already
    // be in the table at this point, or the favicon would get an empty span.
    table.entries["/favicon.png"] = table.entries["/logo.png"];
  }
  void add(const std::string& key, const std::string& raw) { add_stored(key, compress(raw)); }
  // Stores the bytes as they are, without compressing, which lets a test plant damaged data.
  void add_stored(const std::string& key, Bytes stored) {
    const auto& kept = m_storage.emplace_back(std::move(stored));
    table.entries[key] = std::span<const std::uint8_t>(kept);
  }
  EmbeddedAssetTable table;

 private:
  // A list does not move its elements when it grows, so spans taken earlier stay valid as files
  // are added. The table must not be used after this storage is gone.
  std::list<Bytes> m_storage;
};

struct RequestCase {
  const char* name;
  const char* uri;
  std::string body;
  const char* content_type;
};
// Names the case in test listings (gtest would print its bytes).
void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

class AssetRequest : public testing::TestWithParam<RequestCase> {};

TEST_P(AssetRequest, AnswersWithTheFileAndItsType) {
  AssetTable assets;
  const auto& c = GetParam();
  const auto response = answer_asset_request(assets.table, c.uri);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, c.body);
  EXPECT_EQ(response.content_type, c.content_type);
}

// Query and fragment are dropped and escapes decoded before the lookup, so `/logo%2Epng` finds
// `/logo.png`. A path without its own entry can still match with a suffix: `/guide` finds
// `/guide.html`, and `/docs` finds `/docs/index.html`. Another origin counts as an empty path and
// gets the host document, even though `/logo.png` exists.
INSTANTIATE_TEST_SUITE_P(
    Lookup, AssetRequest,
    testing::Values(
        RequestCase{"origin_root", "plumea://localhost/", index_html, "text/html"},
        RequestCase{"origin_without_slash", "plumea://localhost", index_html, "text/html"},
        RequestCase{"index_by_name", "plumea://localhost/index.html", index_html, "text/html"},
        RequestCase{"route_todos", "plumea://localhost/todos", index_html, "text/html"},
        RequestCase{"route_todos_slash", "plumea://localhost/todos/", index_html, "text/html"},
        RequestCase{"route_note", "plumea://localhost/note/abc", index_html, "text/html"},
        RequestCase{"missing_html_file", "plumea://localhost/about.html", index_html, "text/html"},
        RequestCase{"missing_script_gets_host_document", "plumea://localhost/gone.js", index_html, "text/html"},
        RequestCase{"module_with_query", "plumea://localhost/assets/index-ry07QEaO.js?v=2", module_js,
                    "text/javascript"},
        RequestCase{"module_with_fragment", "plumea://localhost/assets/index-ry07QEaO.js#top", module_js,
                    "text/javascript"},
        RequestCase{"stylesheet", "plumea://localhost/assets/index-Ga4-loAH.css", "body{margin:0}", "text/css"},
        RequestCase{"robots", "plumea://localhost/robots.txt", "User-agent: *\nAllow: /\n", "text/plain"},
        RequestCase{"json_by_extension", "plumea://localhost/data.json", "{\"a\":1}", "application/json"},
        RequestCase{"logo", "plumea://localhost/logo.png", png, "image/png"},
        RequestCase{"favicon_same_bytes", "plumea://localhost/favicon.png", png, "image/png"},
        RequestCase{"escaped_dot", "plumea://localhost/logo%2Epng", png, "image/png"},
        RequestCase{"escaped_lower_case", "plumea://localhost/logo%2epng", png, "image/png"},
        RequestCase{"html_suffix", "plumea://localhost/guide", "<html><body>guide</body></html>", "text/html"},
        RequestCase{"folder_index", "plumea://localhost/docs", "<!DOCTYPE HTML><p>docs</p>", "text/html"},
        RequestCase{"folder_index_slash", "plumea://localhost/docs/", "<!DOCTYPE HTML><p>docs</p>", "text/html"},
        RequestCase{"other_origin_means_empty_path", "plumea://elsewhere/logo.png", index_html, "text/html"},
        RequestCase{"malformed_escape", "plumea://localhost/logo%zz.png", index_html, "text/html"}),
    [](const testing::TestParamInfo<RequestCase>& info) { return std::string(info.param.name); });

// Compares addresses, since equal contents alone would not show that the bytes are shared.
TEST(AssetLookup, FaviconAndLogoShareOneStoredCopy) {
  AssetTable assets;
  EXPECT_EQ(assets.table.entries.at("/favicon.png").data(), assets.table.entries.at("/logo.png").data());
}

// One entry is a valid stream cut in half, the other is not a stream at all. Both keys exist, yet
// a failed decode leads to the host document just as an unknown path does.
TEST(AssetLookup, DamagedEntryCountsAsMissing) {
  AssetTable assets;
  auto stored = compress("body{}");
  stored.resize(stored.size() / 2);
  assets.add_stored("/broken.css", std::move(stored));
  assets.add_stored("/garbage.css", Bytes{0xff, 0xff, 0xff, 0xff});
  for (const char* uri : {"plumea://localhost/broken.css", "plumea://localhost/garbage.css"}) {
    SCOPED_TRACE(uri);
    const auto response = answer_asset_request(assets.table, uri);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, index_html);
  }
}

TEST(AssetLookup, TableWithoutHostDocumentAnswers500) {
  AssetTable assets;
  // Takes away the fallback itself. The message then names the requested path without its query.
  assets.table.entries.erase("/index.html");
  const auto response = answer_asset_request(assets.table, "plumea://localhost/nothing/here?x=1");
  EXPECT_EQ(response.status, 500);
  EXPECT_EQ(response.content_type, "text/plain");
  EXPECT_EQ(response.body, "asset not found: /nothing/here");
}

TEST(AssetLookup, DecodesFilesLargerThanOneBuffer) {
  std::string big;
  // Makes 20,000 numbers of one to five digits with a comma each, so the text is at least 40,000
  // bytes long and varied.
  for (int i = 0; i < 20000; ++i) big += std::to_string(i * 7919 % 10007) + ",";
  const auto stored = compress(big);
  EXPECT_EQ(decode_brotli(stored), big);
  // A complete stream followed by one extra byte is refused, so the input must end exactly where
  // the stream does.
  auto trailing = stored;
  trailing.push_back(0);
  EXPECT_EQ(decode_brotli(trailing), std::nullopt);
}

// `%E2%9C%93` decodes to three bytes that form one valid character and stay as they are. `%FF`
// decodes to a byte that is never valid UTF-8 and becomes U+FFFD, the bytes EF BF BD. An escape
// with a wrong or missing digit is left as written.
TEST(PercentDecoding, KeepsMalformedEscapesAndReplacesInvalidUtf8) {
  const std::map<std::string, std::string> cases = {
      {"/a%20b", "/a b"},
      {"/%E2%9C%93", "/\xE2\x9C\x93"},
      {"/%FF", "/\xEF\xBF\xBD"},
      {"/%zz", "/%zz"},
      {"/100%", "/100%"},
      {"/%4", "/%4"},
  };
  for (const auto& [raw, decoded] : cases) {
    SCOPED_TRACE(raw);
    EXPECT_EQ(percent_decode_lossy(raw), decoded);
  }
}

}  // namespace
}  // namespace plumea::shell
