/*
 * Checks the path guard against a real temporary folder tree, plus some comparisons made on path
 * text alone. The fixture builds that tree anew for each test that uses it, and the expected
 * values are derived from root() because the temporary location changes. Relative labels go
 * through resolve_within, and its result in turn feeds relative_label and ensure_manageable, as a
 * caller would chain them. Failures are compared by their full message, so a change of wording in
 * the guard shows up here.
 */
#include "workspace/guard.hpp"

#include <gtest/gtest.h>

#include "temp_workspace.hpp"

namespace plumea_lib::workspace {
namespace {

using plumea_test::TempDir;
using plumea_test::write_file;

// root/
//   a/b/c/           folders
//   file.md          a file
//   inside -> a      a link to a folder inside
//   outside -> ../x  a link to a folder outside
//   dangling -> /nonexistent
class GuardTest : public ::testing::Test {
 protected:
  // The order matters: root has to exist before the note and the links are placed in it. The link
  // targets are absolute paths, so they lead to the same folders wherever the link is read from.
  void SetUp() override {
    fs::create_directories(root() / "a/b/c");
    write_file(root() / "file.md", "x");
    fs::create_directories(temp / "outside-target");
    fs::create_directory_symlink(root() / "a", root() / "inside");
    fs::create_directory_symlink(temp / "outside-target", root() / "outside");
    fs::create_symlink("/nonexistent-plumea-target", root() / "dangling");
  }
  fs::path root() const { return temp / "root"; }
  TempDir temp;
};

// One row of the table: a non-null error selects the refusal branch and expected is then not read.
// With a null error, expected must point to a string, and an empty one stands for the root itself.
struct ResolveCase {
  const char* name;
  // A std::string and not a C string, because one row carries a NUL byte in the middle of the
  // path.
  std::string relative;
  const char* expected;  // path below the root, or nullptr
  const char* error;     // message, or nullptr
};

// gtest finds this overload through the argument's namespace and shows the row's name in its
// listings.
void PrintTo(const ResolveCase& c, std::ostream* os) { *os << c.name; }


class ResolveWithinTest : public GuardTest, public ::testing::WithParamInterface<ResolveCase> {};

TEST_P(ResolveWithinTest, ResolvesOrRefuses) {
  const auto& c = GetParam();
  auto resolved = resolve_within(root(), c.relative);
  if (c.error) {
    ASSERT_FALSE(resolved) << resolved->string();
    EXPECT_EQ(resolved.error(), c.error);
  } else {
    ASSERT_TRUE(resolved) << resolved.error();
    // The empty case is split off because root() / "" would add a trailing slash, and such a path
    // does not compare equal to root().
    EXPECT_EQ(*resolved, std::string(c.expected).empty() ? root() : root() / c.expected);
  }
}

// Rows that break several rules at once fix the order of the checks: a NUL byte is reported first,
// then an absolute path, then "..". So "/a/../b" is called absolute, not a path with "..".
// Normalizing drops empty and "." parts, which turns "a//b/./c/" into "a/b/c". Links are followed
// where they lead somewhere: "inside/b/n.md" becomes "a/b/n.md" although n.md does not exist.
const ResolveCase resolve_cases[] = {
    {"Empty", "", "", nullptr},
    {"Dot", ".", "", nullptr},
    {"RepeatedAndTrailingSlashes", "a//b/./c/", "a/b/c", nullptr},
    {"LeadingDot", "./a/b/c", "a/b/c", nullptr},
    {"BackslashIsOrdinary", "a\\b", "a\\b", nullptr},
    {"MissingFoldersKept", "new/sub/note.md", "new/sub/note.md", nullptr},
    {"BelowAFile", "file.md/x", "file.md/x", nullptr},
    {"LinkInsideResolvesToTarget", "inside/b/n.md", "a/b/n.md", nullptr},
    {"DanglingLinkKeepsItsName", "dangling", "dangling", nullptr},
    {"DotDotEvenWhenInside", "a/../b", nullptr, R"(Path may not contain "..".)"},
    {"AbsoluteBeforeDotDot", "/a/../b", nullptr, "Path must be relative to the workspace."},
    {"Absolute", "/etc/passwd", nullptr, "Path must be relative to the workspace."},
    {"NulBeforeEverything", std::string("/../a\0b", 7), nullptr, "Path contains an invalid character."},
    {"LinkOutside", "outside/x.md", nullptr, "Path escapes the workspace root."},
    {"LinkOutsideItself", "outside", nullptr, "Path escapes the workspace root."},
};

// The row names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Table, ResolveWithinTest, ::testing::ValuesIn(resolve_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Both functions follow a link given as the root. The results are compared with root(), the real
// location, so they must not contain "root-link".
TEST_F(GuardTest, RootThroughALinkIsCanonicalized) {
  fs::create_directory_symlink(root(), temp / "root-link");
  auto canonical = canonical_root(temp / "root-link");
  ASSERT_TRUE(canonical);
  EXPECT_EQ(*canonical, root());
  auto resolved = resolve_within(temp / "root-link", "a");
  ASSERT_TRUE(resolved);
  EXPECT_EQ(*resolved, root() / "a");
}

TEST_F(GuardTest, RootFailures) {
  auto missing = canonical_root(temp / "gone");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "Unable to open " + (temp / "gone").string() + ": No such file or directory (os error 2)");

  // A root that exists but is a plain file gets its own message, distinct from that of a missing
  // one.
  auto file = resolve_within(root() / "file.md", "x");
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error(), (root() / "file.md").string() + " is not a directory.");
}

// After the rename nothing is left at the stored path. The three calls must each notice this and
// give the same message, even though two of them receive a full path that could be compared as
// text alone.
TEST_F(GuardTest, RemovedRootFailsEveryOperation) {
  fs::path stored = root();
  fs::rename(root(), temp / "moved");
  std::string expected = "Unable to open " + stored.string() + ": No such file or directory (os error 2)";
  EXPECT_EQ(resolve_within(stored, "a").error(), expected);
  EXPECT_EQ(relative_label(stored, stored / "a").error(), expected);
  EXPECT_EQ(ensure_manageable(stored, stored / "a").error(), expected);
}

TEST_F(GuardTest, Labels) {
  EXPECT_EQ(relative_label(root(), root()).value(), "");
  EXPECT_EQ(relative_label(root(), root() / "a/b/c").value(), "a/b/c");
  EXPECT_EQ(relative_label(root(), root() / "a/b/").value(), "a/b");
  // The label names the target, not the link: resolving "inside/b" gives root/a/b, hence "a/b".
  EXPECT_EQ(relative_label(root(), *resolve_within(root(), "inside/b")).value(), "a/b");
  // Bytes that are not UTF-8 are escaped one by one (U+10FE00 + byte), so the label
  // resolves to the same name again.
  const std::string escaped = "bad\xF4\x8F\xBB\xBF\xF4\x8F\xBB\xBE.md";
  // For example 0xFF becomes U+10FEFF, which is F4 8F BB BF in UTF-8, and 0xFE becomes U+10FEFE,
  // ending in BE. The next line goes the opposite way and must arrive at the raw bytes.
  EXPECT_EQ(relative_label(root(), root() / "bad\xff\xfe.md").value(), escaped);
  EXPECT_EQ(resolve_within(root(), escaped).value(), root() / "bad\xff\xfe.md");

  // The text of "rootx" begins with that of "root", so a plain prefix comparison would accept it.
  // The parent folder on the next line must be refused as well.
  EXPECT_EQ(relative_label(root(), temp / "rootx").error(), "Path escapes the workspace root.");
  EXPECT_EQ(relative_label(root(), temp.path()).error(), "Path escapes the workspace root.");
}

// Paths are compared part by part: "/w/ab" starts with the text "/w/a", but "ab" is not "a". A
// trailing slash makes no difference, a path counts as within itself, and letter case does.
TEST_F(GuardTest, ComponentComparison) {
  EXPECT_TRUE(same_path("/w/a/", "/w/a"));
  EXPECT_FALSE(is_within("/w/ab", "/w/a"));
  EXPECT_TRUE(is_within("/w/a/b", "/w/a/"));
  EXPECT_TRUE(is_within("/w/a", "/w/a"));
  EXPECT_FALSE(is_within("/w/A", "/w/a"));
}

struct ManageableCase {
  const char* relative;
  const char* error;
};

TEST_F(GuardTest, EnsureManageable) {
  // The table below keeps pointers into these two strings, so they have to outlive it.
  const std::string root_message = "The workspace root cannot be changed from inside Plumea.";
  const std::string sidecar_message = ".plumea holds Plumea's own files and cannot be changed here.";
  const ManageableCase cases[] = {
      {"", root_message.c_str()},
      {".", root_message.c_str()},
      {".plumea", sidecar_message.c_str()},
      {".plumea/backups", sidecar_message.c_str()},
      {".plumea/x.md", sidecar_message.c_str()},
      {".plumea-old/x.md", nullptr},
      {"a/.plumea/x.md", nullptr},
      {".Plumea/x.md", nullptr},
      {"a/b", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.relative);
    // Resolving first turns both "" and "." into the root path, so one check covers both rows. The
    // other rows show that the reserved name counts only as the exact first part below the root:
    // ".plumea-old", "a/.plumea" and ".Plumea" all pass.
    auto path = resolve_within(root(), c.relative);
    ASSERT_TRUE(path);
    auto checked = ensure_manageable(root(), *path);
    if (c.error) {
      ASSERT_FALSE(checked);
      EXPECT_EQ(checked.error(), c.error);
    } else {
      EXPECT_TRUE(checked) << checked.error();
    }
  }
}

}  // namespace
}  // namespace plumea_lib::workspace
