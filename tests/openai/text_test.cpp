// Text helpers, Base64, model allowlists, request ids and the base address setting.
#include <gtest/gtest.h>

#include "openai/base64.hpp"
#include "openai/client/http.hpp"
#include "openai/models.hpp"
#include "openai/secrets.hpp"
#include "openai/unicode.hpp"

namespace {

using namespace plumea_lib::openai;

// Only the ends are trimmed: the space in "a b" stays. The wide spaces take two or three bytes in
// UTF-8, so a byte-wise check for ASCII blanks would miss them.
TEST(Trim, RemovesUnicodeWhiteSpaceAtBothEndsOnly) {
  EXPECT_EQ(trim("  gpt-5 \n"), "gpt-5");
  EXPECT_EQ(trim("\u00A0\u2003a b\u3000\u0085"), "a b");
  EXPECT_EQ(trim("\u200Bx"), "\u200Bx");  // zero-width space is not White_Space
  EXPECT_EQ(trim(" \t\r\n"), "");
  EXPECT_TRUE(is_blank("\u2028 "));
  EXPECT_FALSE(is_blank(" . "));
}

TEST(Utf8, LossyDecodingReplacesEachInvalidSubpart) {
  EXPECT_EQ(decode_utf8_lossy("ok \xC3\xA9"), "ok \xC3\xA9");
  // The literal is split because a hex escape takes all hex digits that follow, and "b" would be
  // read as part of it. The same goes for the "A" below.
  EXPECT_EQ(decode_utf8_lossy("a\xFF" "b"), "a\uFFFD" "b");
  EXPECT_EQ(decode_utf8_lossy("\xE0\xA0" "A"), "\uFFFD" "A");   // a cut-off sequence is one replacement
  // After F0 the next byte must be at least 90, so F0 80 is no valid beginning and each of the
  // three bytes is replaced by itself. E0 A0 above is a valid beginning and counts as one.
  EXPECT_EQ(decode_utf8_lossy("\xF0\x80\x80"), "\uFFFD\uFFFD\uFFFD");
  EXPECT_EQ(decode_utf8_lossy("\xED\xA0\x80"), "\uFFFD\uFFFD\uFFFD");  // surrogates are not UTF-8
  EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));
  EXPECT_TRUE(is_valid_utf8("\xF0\x9F\x98\x80"));
}

TEST(Utf8, StreamDecoderJoinsCharactersSplitAcrossPieces) {
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";  // 1-, 2-, 3- and 4-byte characters
  // The text has 1 + 2 + 3 + 4 + 1 = 11 bytes, giving 12 cuts. The first and the last feed an
  // empty piece, which must change nothing.
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    SCOPED_TRACE(cut);
    Utf8StreamDecoder decoder;
    std::string joined = decoder.feed(text.substr(0, cut));
    joined += decoder.feed(text.substr(cut));
    EXPECT_EQ(joined, text);
  }
  Utf8StreamDecoder decoder;
  // FF can never start a character and is replaced at once, but C3 might be completed by the next
  // piece and is held back. The "x" then proves it broken, so its replacement comes out first.
  EXPECT_EQ(decoder.feed("\xFF\xC3"), "\uFFFD");
  EXPECT_EQ(decoder.feed("x"), "\uFFFDx");
}

// A missing value in bytes means the text must be refused, whereas an empty string, as in the
// first row, is a successful result of no bytes.
struct B64Case {
  const char* name;
  const char* text;
  std::optional<std::string> bytes;
};
void PrintTo(const B64Case& c, std::ostream* os) { *os << c.name; }


class Base64Strict : public testing::TestWithParam<B64Case> {};

TEST_P(Base64Strict, DecodesOnlyTheCanonicalForm) {
  const auto& c = GetParam();
  auto decoded = base64_decode(c.text);
  if (!c.bytes) {
    EXPECT_FALSE(decoded.has_value());
    return;
  }
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(std::string(decoded->begin(), decoded->end()), *c.bytes);
  // Encoding the result has to give back the very same text, which holds only if each byte string
  // has a single accepted spelling.
  EXPECT_EQ(base64_encode(*decoded), c.text);
}

// "Zg==" is accepted because g is 32, binary 100000, and the four bits left over after the first
// byte are zero. In "Zh==" h is 33, so a leftover bit is set. In "Zm9=" the last digit is 61,
// binary 111101, and its two spare bits are 01, while "Zm8=" ends in 60 and passes.
INSTANTIATE_TEST_SUITE_P(
    Table, Base64Strict,
    testing::Values(B64Case{"empty", "", std::string()}, B64Case{"one_byte", "Zg==", std::string("f")},
                    B64Case{"two_bytes", "Zm8=", std::string("fo")}, B64Case{"three", "Zm9v", std::string("foo")},
                    B64Case{"plus_slash", "+/8=", std::string("\xFB\xFF")},
                    B64Case{"missing_padding", "Zg", std::nullopt}, B64Case{"short_padding", "Zg=", std::nullopt},
                    B64Case{"surplus_padding", "Zm9v====", std::nullopt},
                    B64Case{"line_break", "Zm9v\nZm9v", std::nullopt}, B64Case{"space", "Zm9 v", std::nullopt},
                    B64Case{"url_alphabet", "-_8=", std::nullopt}, B64Case{"leftover_bits", "Zh==", std::nullopt},
                    B64Case{"leftover_bits_two", "Zm9=", std::nullopt},
                    B64Case{"padding_inside", "Zg==Zm9v", std::nullopt}),
    [](const testing::TestParamInfo<B64Case>& info) { return std::string(info.param.name); });

TEST(Models, AcceptsTrimmedIdsAndListsEveryIdOnRefusal) {
  EXPECT_EQ(*models::validate("  gpt-5 ", models::TEXT_MODELS, "text"), "gpt-5");
  EXPECT_EQ(*models::validate("gpt-image-1", models::IMAGE_MODELS, "image"), "gpt-image-1");
  // White space around the id is forgiven but case is not, and the message quotes the id after
  // trimming.
  const auto upper = models::validate(" GPT-5 ", models::TEXT_MODELS, "text");
  ASSERT_FALSE(upper);
  EXPECT_EQ(upper.error(),
            "\"GPT-5\" is not an approved text model. Choose one of: gpt-5.6-sol, gpt-5.6-terra, gpt-5.6-luna, "
            "gpt-5.5, gpt-5.4, gpt-5.4-mini, gpt-5.4-nano, gpt-5.2, gpt-5.1, gpt-5, gpt-5-mini, gpt-5-nano.");
  EXPECT_EQ(models::validate("  ", models::TEXT_MODELS, "text").error().substr(0, 3), "\"\" ");
  // The first 42 characters end inside the word "model", so the list of ids that follows is left
  // to the full comparisons.
  EXPECT_EQ(models::validate("gpt-image-1", models::TEXT_MODELS, "text").error().substr(0, 42),
            "\"gpt-image-1\" is not an approved text mode");
  EXPECT_EQ(models::validate("gpt-5", models::IMAGE_MODELS, "image").error(),
            "\"gpt-5\" is not an approved image model. Choose one of: gpt-image-2, gpt-image-1.5, gpt-image-1-mini, "
            "gpt-image-1.");
}

// Header names match in full and without regard to case, and the first match in order wins. An
// empty value is still an id, unlike a value with bytes outside visible ASCII and tab, which gives
// none.
TEST(RequestId, FirstHeaderOfVisibleAsciiOrTab) {
  using client::Headers;
  EXPECT_EQ(client::request_id(Headers{{"X-Request-Id", "req_1"}, {"x-request-id", "req_2"}}), "req_1");
  EXPECT_EQ(client::request_id(Headers{{"x-request-id", "a\tb"}}), "a\tb");
  EXPECT_EQ(client::request_id(Headers{{"x-request-id", ""}}), "");
  EXPECT_EQ(client::request_id(Headers{{"x-request-id", "caf\xC3\xA9"}}), std::nullopt);
  EXPECT_EQ(client::request_id(Headers{{"x-request-id", "a\x7F"}}), std::nullopt);
  EXPECT_EQ(client::request_id(Headers{{"x-request-ids", "a"}}), std::nullopt);
}

// Up to eight characters are hidden completely, one bullet each. Longer keys show the first three
// and the last four around four bullets, so "123456789" hides just 4 and 5.
TEST(Mask, CountsCharactersNotBytes) {
  EXPECT_EQ(secrets::mask("12345678"), "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022");
  EXPECT_EQ(secrets::mask("sk-abcdefgh"), "sk-\u2022\u2022\u2022\u2022efgh");
  EXPECT_EQ(secrets::mask("123456789"), "123\u2022\u2022\u2022\u20226789");
  // Eight characters in sixteen bytes: counting bytes would treat this as a long key and show
  // parts of it.
  EXPECT_EQ(secrets::mask("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"),
            "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022");
  EXPECT_EQ(secrets::mask("\xC3\xA9" "bcdefgh\xE2\x82\xAC"), "\xC3\xA9" "bc\u2022\u2022\u2022\u2022fgh\xE2\x82\xAC");
  EXPECT_EQ(secrets::mask(""), "");
}

TEST(ApiBase, AcceptsHttpsAndLoopbackHttpOnly) {
  struct Row {
    const char* value;
    std::optional<std::string> url;
  };
  const Row rows[] = {
      {"https://api.example.test", "https://api.example.test"},
      {"https://api.example.test:8443/", "https://api.example.test:8443"},
      {"http://127.0.0.1:4000", "http://127.0.0.1:4000"},
      {"http://localhost:4000", "http://localhost:4000"},
      {"http://[::1]:4000", "http://[::1]:4000"},
      {"http://example.test", std::nullopt},
      {"http://127.0.0.2:4000", std::nullopt},
      {"ftp://127.0.0.1", std::nullopt},
      {"https://api.example.test/v2", std::nullopt},
      {"https://user:pw@api.example.test", std::nullopt},
      {"not a url", std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value);
    ::setenv("PLUMEA_OPENAI_BASE_URL", row.value, 1);
    // The variable changes for each row within one process, so api_base() has to read it on every
    // call; a cached address would fail from the second row on.
    auto base = client::api_base();
    if (row.url) {
      ASSERT_TRUE(base) << base.error();
      EXPECT_EQ(base->url, *row.url);
    } else {
      EXPECT_FALSE(base);
      // A refused address must also keep the client from being built, with a message that names
      // the variable.
      auto client = client::http_client();
      ASSERT_FALSE(client);
      EXPECT_EQ(client.error().message.rfind("Unable to start an HTTP client: PLUMEA_OPENAI_BASE_URL must be", 0), 0u);
    }
  }
  ::unsetenv("PLUMEA_OPENAI_BASE_URL");
  // With the variable removed, the public address is used again.
  EXPECT_EQ(client::api_base()->url, "https://api.openai.com");
}

}  // namespace
