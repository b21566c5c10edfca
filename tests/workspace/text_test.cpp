/*
 * Checks the text conversions with tables of byte strings: a lossy one for messages, a reversible
 * one for file names, and trimming of Unicode white space. For names, each case is turned into
 * text and back, since a name that did not return byte for byte would point at another file.
 */
#include "workspace/text.hpp"

#include <gtest/gtest.h>

namespace plumea_lib::workspace {
namespace {

TEST(TextTest, LossyUtf8ReplacesMaximalSubparts) {
  const std::string fffd = "\xEF\xBF\xBD";
  // E2 82 could still begin a character, so the pair becomes one replacement. A0 cannot follow ED
  // and C0 cannot start anything, so there each byte gets its own.
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"a\xFF" "b", "a" + fffd + "b"},
      {"\xE2\x82", fffd},                     // truncated 3-byte sequence: one replacement
      {"\xE2\x82z", fffd + "z"},
      {"\xED\xA0\x80", fffd + fffd + fffd},  // surrogate: each byte replaced
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"\xC0\xAF", fffd + fffd},             // overlong
  };
  for (const auto& [input, expected] : cases) {
    SCOPED_TRACE(testing::PrintToString(input));
    EXPECT_EQ(lossy_utf8(input), expected);
  }
}

// U+10FE00 + byte, as UTF-8.
std::string escaped(unsigned char byte) {
  // For byte E9 the code is U+10FEE9, which splits into F4 8F BB A9.
  const char32_t code = 0x10FE00 + byte;
  return {static_cast<char>(0xF0 | (code >> 18)), static_cast<char>(0x80 | ((code >> 12) & 0x3F)),
          static_cast<char>(0x80 | ((code >> 6) & 0x3F)), static_cast<char>(0x80 | (code & 0x3F))};
}

TEST(TextTest, NameTextEscapesEachByteThatIsNotUtf8AndComesBackExactly) {
  // Real characters from U+10FE80 to U+10FEFF are escaped byte by byte too. Left alone, F4 8F BA
  // 80 would give the same text as the single byte 80, and the way back would be ambiguous.
  const std::pair<std::string, std::string> cases[] = {
      {"plain.md", "plain.md"},
      {"", ""},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"caf\xE9", "caf" + escaped(0xE9)},
      {"\xE2\x82z", escaped(0xE2) + escaped(0x82) + "z"},  // one U+FFFD in a message, two escapes here
      {"\xED\xA0\x80", escaped(0xED) + escaped(0xA0) + escaped(0x80)},
      {"\xC0\xAF", escaped(0xC0) + escaped(0xAF)},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},                                       // a real U+FFFD stays
      {"\xF4\x8F\xBA\x80", escaped(0xF4) + escaped(0x8F) + escaped(0xBA) + escaped(0x80)},  // U+10FE80
      {"\xF4\x8F\xBB\xBF", escaped(0xF4) + escaped(0x8F) + escaped(0xBB) + escaped(0xBF)},  // U+10FEFF
      {"\xF4\x8F\xBA\x7F", escaped(0xF4) + escaped(0x8F) + escaped(0xBA) + "\x7F"},
      {"\xF4\x8F\xB9\xBF", "\xF4\x8F\xB9\xBF"},                             // U+10FE7F is no escape
      {"\xF4\x8F\xBC\x80", "\xF4\x8F\xBC\x80"},                             // U+10FF00 neither
  };
  for (const auto& [bytes, text] : cases) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    EXPECT_EQ(name_text(bytes), text);
    EXPECT_EQ(name_bytes(text), bytes);
    // Text and bytes differ exactly when something was escaped, so the inputs double as cases for
    // this check.
    EXPECT_EQ(has_escaped_bytes(text), text != bytes);
  }
}

TEST(TextTest, NameBytesRefusesTextsNoNameHas) {
  // Escapes that together spell valid UTF-8 are refused because name_text leaves such bytes as
  // they are; accepting them would give one name two texts.
  const std::string refused[] = {
      "caf" + escaped(0xC3) + escaped(0xA9),  // escapes spelling é, which a label carries as itself
      escaped(0xF0) + escaped(0x9F) + escaped(0x98) + escaped(0x80),
      escaped(0xEF) + escaped(0xBF) + escaped(0xBD),
      escaped(0xE9).substr(0, 3),             // an escape cut short
      "caf\xE9",                              // not UTF-8
      "\xF4\x8F\xBA",
  };
  for (const auto& text : refused) {
    SCOPED_TRACE(testing::PrintToString(text));
    EXPECT_EQ(name_bytes(text), std::nullopt);
  }
}

TEST(TextTest, TrimsUnicodeWhiteSpace) {
  EXPECT_EQ(trim_white_space(" \t notes.md \n"), "notes.md");
  EXPECT_EQ(trim_white_space("\xE3\x80\x80notes.md\xC2\xA0"), "notes.md");  // ideographic space, NBSP
  EXPECT_EQ(trim_white_space("a b"), "a b");
  // The literal is split because a hex escape runs on through hex digits, and the letter a is one.
  EXPECT_EQ(trim_white_space("\xE2\x80\x8B" "a"), "\xE2\x80\x8B" "a");      // zero-width space is not White_Space
  // An em space between two plain spaces: trimming from both ends must stop cleanly when nothing
  // remains.
  EXPECT_EQ(trim_white_space(" \xE2\x80\x83 "), "");
}

}  // namespace
}  // namespace plumea_lib::workspace
