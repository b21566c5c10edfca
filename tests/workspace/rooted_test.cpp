/*
 * Checks on real temporary folders that RootedDir reads, lists, writes, renames and removes below
 * its root, and refuses paths that pass through a link or climb out. The fixture builds an inside
 * folder and an outside one joined by links, then opens the root. The test bodies compare error
 * codes and afterwards look at the disk directly, so that a refusal is also shown to have changed
 * nothing outside. A flag chosen by the test parameter selects the way paths are walked, and it
 * must be reset after each test because it outlives the fixture.
 */
#include "workspace/rooted.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "temp_workspace.hpp"

namespace plumea_lib::workspace {
namespace {

using plumea_test::read_file;
using plumea_test::TempDir;
using plumea_test::write_file;

// Every case runs twice: through openat2 and through the component walk that kernels
// without it use.
class RootedDirTest : public ::testing::TestWithParam<bool> {
 protected:
  // Plants three links: out leads to a folder outside, in/leak.md to a file outside, and
  // in/alias.md to a file within the root. The last separates refusing links as such from refusing
  // only those that escape.
  void SetUp() override {
    rooted_testing::force_component_walk(GetParam());
    write_file(temp / "in/note.md", "inside");
    write_file(outside / "secret.md", "outside");
    fs::create_directory_symlink(outside.path(), temp / "out");
    fs::create_symlink(outside / "secret.md", temp / "in/leak.md");
    fs::create_symlink(temp / "in/note.md", temp / "in/alias.md");
    auto opened = RootedDir::open(temp.path());
    // A fatal failure here makes GoogleTest skip the test body, so root is not dereferenced while
    // empty.
    ASSERT_TRUE(opened);
    root.emplace(std::move(*opened));
  }
  void TearDown() override { rooted_testing::force_component_walk(false); }

  TempDir temp;
  TempDir outside;
  // Filled in by SetUp because opening can fail. Declared after the folders, it is destroyed
  // before they are removed.
  std::optional<RootedDir> root;
};

TEST_P(RootedDirTest, ReadsListsAndWritesInside) {
  EXPECT_EQ(root->read_file("in/note.md").value(), "inside");
  EXPECT_EQ(root->read_file("./in//note.md").value(), "inside");
  auto entries = root->list_directory("in");
  ASSERT_TRUE(entries);
  // Counts note.md, leak.md and alias.md: links are listed as entries although reading through
  // them is refused.
  EXPECT_EQ(entries->size(), 3u);
  ASSERT_TRUE(root->create_directories("a/b/c"));
  ASSERT_TRUE(root->create_directories("a/b/c"));  // existing folders are fine
  auto file = root->open_file("a/b/c/n.md", O_WRONLY | O_CREAT | O_EXCL, 0600);
  ASSERT_TRUE(file);
  ASSERT_TRUE(sys::write_all(file->get(), "new"));
  ASSERT_TRUE(file->close());
  EXPECT_EQ(read_file(temp / "a/b/c/n.md"), "new");
  ASSERT_TRUE(root->rename("a/b/c/n.md", "a/m.md"));
  ASSERT_TRUE(root->remove_file("a/m.md"));
  // The rename and removal took only the file, so a/b/c is still there and the removal has to be
  // recursive.
  ASSERT_TRUE(root->remove_tree("a"));
  EXPECT_FALSE(fs::exists(temp / "a"));
  // The empty path names the root itself.
  EXPECT_TRUE(S_ISDIR(root->status("").value().st_mode));
}

// Links are never followed: the caller's check resolves the ones it allows.
TEST_P(RootedDirTest, RefusesEveryLinkOnTheWay) {
  EXPECT_EQ(root->read_file("out/secret.md").error(), ELOOP);
  EXPECT_EQ(root->read_file("in/leak.md").error(), ELOOP);
  EXPECT_EQ(root->read_file("in/alias.md").error(), ELOOP);
  EXPECT_EQ(root->list_directory("out").error(), ELOOP);
  EXPECT_EQ(root->open_file("out/new.md", O_WRONLY | O_CREAT, 0600).error(), ELOOP);
  EXPECT_EQ(root->open_file("in/leak.md", O_WRONLY | O_TRUNC).error(), ELOOP);
  // On Linux, O_PATH with O_NOFOLLOW opens a link itself instead of failing, so a link as the last
  // component needs its own refusal for this flag.
  EXPECT_EQ(root->open_file("out", O_PATH).error(), ELOOP);
  EXPECT_EQ(root->create_directories("out/x").error(), ELOOP);
  EXPECT_EQ(root->create_directory("out/x").error(), ELOOP);
  EXPECT_EQ(root->remove_file("out/secret.md").error(), ELOOP);
  EXPECT_EQ(root->rename("in/note.md", "out/stolen.md").error(), ELOOP);
  // Nothing called anything exists outside, so ELOOP rather than ENOENT shows that the walk
  // stopped at the link.
  EXPECT_EQ(root->remove_tree("out/anything").error(), ELOOP);
  EXPECT_EQ(read_file(outside / "secret.md"), "outside");
  // Still one entry: new.md, x and stolen.md were not created through the link.
  EXPECT_EQ(plumea_test::entry_count(outside.path()), 1u);
  // The link itself is an entry of the root, and can be acted on as one.
  EXPECT_TRUE(S_ISLNK(root->status("out").value().st_mode));
  ASSERT_TRUE(root->remove_file("out"));
  EXPECT_TRUE(fs::exists(outside / "secret.md"));
}

TEST_P(RootedDirTest, RefusesPathsThatLeaveTheRootByName) {
  EXPECT_EQ(root->read_file("../x").error(), EXDEV);
  // Goes down one level and up two, ending above the root; the leading folder does not hide the
  // escape.
  EXPECT_EQ(root->read_file("in/../../x").error(), EXDEV);
  EXPECT_EQ(root->read_file("/etc/passwd").error(), EXDEV);
  EXPECT_EQ(root->open_parent("").error(), EINVAL);
}

TEST_P(RootedDirTest, NoReplaceRefusesADanglingLinkAndExchangeSwaps) {
  fs::create_symlink(temp / "nowhere", temp / "dangling.md");
  write_file(temp / "other.md", "other");
  // The link's target does not exist, so a check that followed it would find the name free. The
  // link itself must count as the existing entry.
  EXPECT_EQ(root->rename("other.md", "dangling.md", RootedDir::RenameMode::no_replace).error(), EEXIST);
  ASSERT_TRUE(root->rename("other.md", "in/note.md", RootedDir::RenameMode::exchange));
  EXPECT_EQ(read_file(temp / "in/note.md"), "other");
  EXPECT_EQ(read_file(temp / "other.md"), "inside");
}

TEST_P(RootedDirTest, RelativeOfComparesWholeComponents) {
  EXPECT_EQ(root->relative_of(temp / "in/note.md").value(), fs::path("in/note.md"));
  EXPECT_EQ(root->relative_of(temp.path()).value(), fs::path());
  // The root's text is a prefix of this path, but its last component has an extra x, making it a
  // sibling and not a child.
  EXPECT_FALSE(root->relative_of(temp.path().string() + "x/in"));
  EXPECT_FALSE(root->relative_of(outside.path()));
}

INSTANTIATE_TEST_SUITE_P(KernelAndWalk, RootedDirTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "ComponentWalk" : "Openat2"; });

}  // namespace
}  // namespace plumea_lib::workspace
