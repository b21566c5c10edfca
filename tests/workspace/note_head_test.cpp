/*
 * Checks how note_head cuts a note down to a bounded prefix: the front matter block through its
 * closing line, or else the first line. A table gives each text with the expected prefix length
 * and whether that prefix is the whole text, and one parameterized test runs every row. The rows
 * at the cap depend on block_of, block_size and filler_to_cap agreeing, which a separate test at
 * the end confirms.
 */
#include "workspace/note_head.hpp"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace plumea_lib::workspace {
namespace {

struct HeadCase {
  const char* name;
  std::string text;
  std::size_t head_size;  // the head is this long a prefix of the text
  bool complete;
};

// Failure output shows the case name instead of texts that can run to thousands of bytes.
void PrintTo(const HeadCase& c, std::ostream* out) { *out << c.name; }

const std::string bom = "\xEF\xBB\xBF";

// A block that opens, holds `filler` bytes of one field and closes, then has a body.
std::string block_of(std::size_t filler, std::string_view closer = "---\n") {
  return "---\nx: " + std::string(filler, 'y') + "\n" + std::string(closer) + "body\n";
}

// The block's length through its closing line.
std::size_t block_size(std::size_t filler) { return 4 + 3 + filler + 1 + 4; }

// Filler that makes the block end exactly at the cap.
constexpr std::size_t filler_to_cap = note_head_limit - 12;

// Sizes count bytes, line endings and byte order mark included: the CrLf row is 5 + 11 + 5 = 21.
// Where a cap would split a UTF-8 character, the cut moves back to its start: with 4 + (limit - 5)
// bytes before it, a two-byte character begins at limit - 1, so the head ends there.
const HeadCase head_cases[] = {
    {"Empty", "", 0, true},
    {"FirstLineOnly", "Title line\nbody\n", 11, false},
    {"OneLineWithoutEnding", "Just a title", 12, true},
    {"BlankFirstLine", "\n\nTitle", 1, false},
    {"ByteOrderMarkKeptWithFirstLine", bom + "Title\nbody", 9, false},
    {"ByteOrderMarkBeforeBlock", bom + "---\ntitle: x\n---\nbody", 3 + 17, false},
    {"CrLf", "---\r\ntags: [a]\r\n---\r\nbody\r\n", 21, false},
    {"CrLfFirstLine", "Title\r\nbody", 7, false},
    {"CrOnly", "---\rtags: a\r---\rbody", 16, false},
    {"DotsCloser", "---\na: 1\n...\nbody", 13, false},
    {"CloserOnlyAtLineStart", "---\na: x---\n---\nbody", 16, false},
    {"OnlyFrontMatter", "---\na: 1\n---", 12, true},
    {"OnlyFrontMatterWithEnding", "---\na: 1\n---\n", 13, true},
    {"OnlyAnOpening", "---", 3, true},
    {"UnclosedShortBlock", "---\na: 1\nbody\n", 14, true},
    {"UnclosedPastTheCap", "---\nx: " + std::string(9000, 'y'), note_head_limit, false},
    {"BlockExactlyAtTheCap", block_of(filler_to_cap), note_head_limit, false},
    {"BlockExactlyAtTheCapIsAllThereIs", "---\nx: " + std::string(filler_to_cap, 'y') + "\n---\n", note_head_limit,
     true},
    {"BlockOneByteOverTheCap", block_of(filler_to_cap + 1), note_head_limit, false},
    {"CloserStartingPastTheCap", block_of(note_head_limit), note_head_limit, false},
    {"MultiByteCharacterAtTheCap", "---\n" + std::string(note_head_limit - 5, 'y') + "\xC3\xA9" + "tail",
     note_head_limit - 1, false},
    {"FourByteCharacterAtTheCap", "---\n" + std::string(note_head_limit - 6, 'y') + "\xF0\x9F\x98\x80" + "tail",
     note_head_limit - 2, false},
    {"LongFirstLine", std::string(300, 'a') + "\n", first_line_limit, false},
    {"MultiByteCharacterAtTheFirstLineCap", std::string(first_line_limit - 1, 'a') + "\xE2\x82\xAC" + "\n",
     first_line_limit - 1, false},
};

class NoteHeadTest : public ::testing::TestWithParam<HeadCase> {};

TEST_P(NoteHeadTest, HeadIsTheBoundedPrefix) {
  const auto& c = GetParam();
  const NoteHead head = note_head(c.text);
  // substr clamps a count that is too large, so without this check a wrong size in the table could
  // pass unnoticed.
  ASSERT_LE(c.head_size, c.text.size());
  EXPECT_EQ(head.head, std::string_view(c.text).substr(0, c.head_size));
  EXPECT_EQ(head.complete, c.complete);
  // Equal pointers prove the head is a view into the caller's text rather than a copy, so the text
  // must outlive it.
  EXPECT_EQ(head.head.data(), c.text.data());
}

INSTANTIATE_TEST_SUITE_P(Cases, NoteHeadTest, ::testing::ValuesIn(head_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NoteHeadFixture, TheCapCaseEndsRightAfterItsCloser) {
  // The table's cap cases mean what their names say.
  ASSERT_EQ(block_size(filler_to_cap), note_head_limit);
  // Kept in a variable because the head taken from it below points into these bytes.
  const auto text = block_of(filler_to_cap);
  EXPECT_EQ(note_head(text).head.substr(note_head_limit - 4), "---\n");
}

}  // namespace
}  // namespace plumea_lib::workspace
