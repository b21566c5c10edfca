/*
 * Checks which paths a scope pattern covers, by feeding pattern and path pairs to glob_match and
 * comparing its yes or no with a table. A second test builds patterns from literal paths with
 * glob_escape and passes them to the same matcher, so the two functions are held to one syntax.
 */
#include "shell/scope/glob.hpp"

#include <gtest/gtest.h>

namespace plumea::shell {
namespace {

struct GlobCase {
  const char* name;
  const char* pattern;
  const char* path;
  bool matches;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GlobCase; without it a failing case prints as raw bytes.
void PrintTo(const GlobCase& c, std::ostream* os) { *os << c.name; }

class GlobTest : public ::testing::TestWithParam<GlobCase> {};

TEST_P(GlobTest, Matches) {
  const auto& c = GetParam();
  EXPECT_EQ(glob_match(c.pattern, c.path), c.matches) << c.pattern << " vs " << c.path;
}

const GlobCase glob_cases[] = {
    {"FolderItself", "/d/app", "/d/app", true},
    {"DoubleStarMatchesNone", "/d/app/**", "/d/app", true},
    {"DoubleStarMatchesOne", "/d/app/**", "/d/app/todos.json", true},
    {"DoubleStarMatchesMany", "/d/app/**", "/d/app/workspace/data/notes/tags.json", true},
    {"DoubleStarSkipsDotFolder", "/d/app/**", "/d/app/workspace/.plumea/todos.json", false},
    {"DoubleStarSkipsDotFile", "/d/app/**", "/d/app/.fs-scope.json", false},
    {"SpelledDotMatches", "/d/app/.plumea/**", "/d/app/.plumea/media/a.png", true},
    {"DotInsideANameIsFine", "/d/app/**", "/d/app/a.b/c.json", true},
    {"OtherFolder", "/d/app/**", "/d/apple/x", false},
    {"ParentNotMatched", "/d/app/**", "/d", false},
    {"LetterCaseCounts", "/d/App/**", "/D/aPP/Notes.md", false},
    {"CaseVariantSibling", "/x/Notes/**", "/x/notes/secret.md", false},
    {"SameCaseMatches", "/x/Notes/**", "/x/Notes/secret.md", true},
    {"NonAsciiCaseCounts", "/d/\xC3\x84pp", "/d/\xC3\xA4pp", false},
    {"StarStaysInOneComponent", "/d/*", "/d/a/b", false},
    {"StarWithinComponent", "/d/*.md", "/d/plan.md", true},
    {"StarNotBeforeLeadingDot", "/d/*", "/d/.hidden", false},
    {"QuestionNotBeforeLeadingDot", "/d/?x", "/d/.x", false},
    {"QuestionIsOneCharacter", "/d/a?c", "/d/abc", true},
    {"QuestionNeverSlash", "/d/a?c", "/d/a/c", false},
    {"Bracket", "/d/[abc].md", "/d/b.md", true},
    {"BracketRangeKeepsCase", "/d/[a-c].md", "/d/B.md", false},
    {"BracketNegated", "/d/[!a].md", "/d/a.md", false},
    {"BracketNeverSlash", "/d/a[/]b", "/d/a/b", false},
    {"EscapedStarIsLiteral", "/d/[*]", "/d/x", false},
    {"EscapedStarMatchesStar", "/d/[*]", "/d/*", true},
    {"DoubleStarInTheMiddle", "/d/**/x.md", "/d/a/b/x.md", true},
    {"DoubleStarInTheMiddleNone", "/d/**/x.md", "/d/x.md", true},
    {"DoubleStarInTheMiddleNoDot", "/d/**/x.md", "/d/.a/x.md", false},
};

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, GlobTest, ::testing::ValuesIn(glob_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GlobEscapeTest, LiteralPathsMatchOnlyThemselves) {
  const char* names[] = {"/w/[notes]", "/w/a*b", "/w/what?", "/w/]x["};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(glob_match(glob_escape(name), name));
    // The wildcard is added after escaping, so it stays live behind a literal folder name.
    EXPECT_TRUE(glob_match(glob_escape(name) + "/**", std::string(name) + "/n.md"));
  }
  // The loop alone would pass an unescaped star or question mark, since each also matches itself;
  // here a live star would take "xx".
  EXPECT_FALSE(glob_match(glob_escape("/w/a*b"), "/w/axxb"));
  EXPECT_FALSE(glob_match(glob_escape("/w/what?"), "/w/whatx"));
}

}  // namespace
}  // namespace plumea::shell
