#include "workspace/text.hpp"

#include <gtest/gtest.h>

namespace plumea_lib::workspace {
namespace {

TEST(TextTest, LossyUtf8ReplacesMaximalSubparts) {
  const std::string fffd = "\xEF\xBF\xBD";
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

TEST(TextTest, TrimsUnicodeWhiteSpace) {
  EXPECT_EQ(trim_white_space(" \t notes.md \n"), "notes.md");
  EXPECT_EQ(trim_white_space("\xE3\x80\x80notes.md\xC2\xA0"), "notes.md");  // ideographic space, NBSP
  EXPECT_EQ(trim_white_space("a b"), "a b");
  EXPECT_EQ(trim_white_space("\xE2\x80\x8B" "a"), "\xE2\x80\x8B" "a");      // zero-width space is not White_Space
  EXPECT_EQ(trim_white_space(" \xE2\x80\x83 "), "");
}

}  // namespace
}  // namespace plumea_lib::workspace
