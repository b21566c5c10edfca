/*
 * Creates, renames, moves and deletes entries of a workspace, and previews a deletion, each by a
 * path relative to the root. A success returns the entry's new relative path where there is one, a
 * failure the message for the user. The fixture lays out a small tree, and the tests check both
 * the answer and the disk, because a refused change must leave the entry where it was. Links,
 * names that stand for a folder itself and missing permissions get the closest attention.
 */
#include "workspace/dirs.hpp"

#include <gtest/gtest.h>

#include "temp_workspace.hpp"

namespace plumea_lib::workspace {
namespace {

using plumea_test::read_file;
using plumea_test::ScopedUnprivileged;
using plumea_test::TempDir;
using plumea_test::write_file;

// The two refusals that nearly every operation shares, kept here so that they are compared against
// a single wording.
const std::string root_message = "The workspace root cannot be changed from inside Plumea.";
const std::string sidecar_message = ".plumea holds Plumea's own files and cannot be changed here.";

class EntriesTest : public ::testing::Test {
 protected:
  // Two files and a subfolder in Projects are what the preview counts later; the sidecar is there
  // to be refused.
  void SetUp() override {
    write_file(root() / "Projects/plan.md", "plan");
    write_file(root() / "Projects/other.md", "other");
    fs::create_directories(root() / "Projects/Archive");
    fs::create_directories(root() / ".plumea/backups");
  }
  fs::path root() const { return temp.path(); }
  TempDir temp;
};

TEST(NameComponentTest, CountsLikeAPathWould) {
  // A leading slash counts as a component and so does a leading dot, while repeated or trailing
  // slashes and a later dot add nothing: "/a" and "./a" are 2, "a//" and "a/." are 1. A bare "/"
  // is therefore one component, which fits the rename table, where it is not refused as a
  // separator.
  const std::pair<const char*, std::size_t> cases[] = {
      {"notes.md", 1}, {"a\\b", 1}, {"..", 1},  {".", 1},   {"/", 1},  {"a/", 1},  {"a//", 1},
      {"a/.", 1},      {"a/b", 2},  {"/a", 2},  {"./a", 2}, {"a/..", 2}, {"//", 1}, {"./", 1},
  };
  for (const auto& [name, count] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(name_component_count(name), count);
  }
}

TEST_F(EntriesTest, CreateDirectory) {
  // The workspace:: prefix is needed: the root is an fs::path, so an unqualified call would also
  // bring in the standard library's create_directory. Missing parents are created along the way.
  EXPECT_EQ(workspace::create_directory(root(), "a/b/c").value(), "a/b/c");
  EXPECT_TRUE(fs::is_directory(root() / "a/b/c"));
  // Unlike fs::create_directories, a folder that is already there is an error, and a file in its
  // place gets the same message.
  EXPECT_EQ(workspace::create_directory(root(), "a/b/c").error(), "a/b/c already exists.");
  EXPECT_EQ(workspace::create_directory(root(), "Projects/plan.md").error(), "Projects/plan.md already exists.");
  EXPECT_EQ(workspace::create_directory(root(), "").error(), root_message);
  EXPECT_EQ(workspace::create_directory(root(), ".plumea/x").error(), sidecar_message);
  // The parent is a file, so the system's own reason, ENOTDIR (20), is passed on.
  EXPECT_EQ(workspace::create_directory(root(), "Projects/plan.md/sub").error(),
            "Unable to create " + (root() / "Projects/plan.md/sub").string() + ": Not a directory (os error 20)");
}

struct RenameCase {
  const char* name;
  const char* relative;
  const char* new_name;
  std::string expected;  // label, or the message when `fails`
  bool fails;
};

void PrintTo(const RenameCase& c, std::ostream* os) { *os << c.name; }


class RenameTest : public EntriesTest, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(RenameTest, RenamesOrRefuses) {
  const auto& c = GetParam();
  // An entry directly in the root, where names such as "." and "/" lead to other messages than
  // below a folder.
  write_file(root() / "top.md", "top");
  auto renamed = rename_entry(root(), c.relative, c.new_name);
  if (c.fails) {
    ASSERT_FALSE(renamed) << *renamed;
    EXPECT_EQ(renamed.error(), c.expected);
    // Most refusals in the table are about this file, so it must still be there with its content.
    EXPECT_EQ(read_file(root() / "Projects/plan.md"), "plan");
  } else {
    ASSERT_TRUE(renamed) << renamed.error();
    EXPECT_EQ(*renamed, c.expected);
    // The returned label has to be usable as a path below the root.
    EXPECT_TRUE(fs::exists(root() / c.expected));
  }
}

// The bytes C2 A0 are a no-break space, trimmed like any other white space. Keeping the same name
// must not count as a clash with the entry itself. Below Projects, "." names the folder, which
// exists; in the root it names the root, and "/" gives an absolute path, so each gets its own
// message. The doubled slash in "Projects//gone.md" is echoed as sent.
const RenameCase rename_cases[] = {
    {"TrimsWhiteSpace", "Projects/plan.md", " notes.md\xC2\xA0", "Projects/notes.md", false},
    {"BackslashIsOneName", "Projects/plan.md", "a\\b.md", "Projects/a\\b.md", false},
    {"SameNameChangesNothing", "Projects/plan.md", "plan.md", "Projects/plan.md", false},
    {"Folder", "Projects/Archive", "Old", "Projects/Old", false},
    {"InTheRoot", "top.md", "renamed.md", "renamed.md", false},
    {"Empty", "Projects/plan.md", " \t", "A name is required.", true},
    {"Separator", "Projects/plan.md", "a/b", "A name cannot contain a path separator.", true},
    {"Sibling", "Projects/plan.md", "other.md", "other.md already exists in that folder.", true},
    {"DotDot", "Projects/plan.md", "..", R"(Path may not contain "..".)", true},
    {"DotBelowAFolder", "Projects/plan.md", ".", ". already exists in that folder.", true},
    {"SlashBelowAFolder", "Projects/plan.md", "/", "/ already exists in that folder.", true},
    {"DotInTheRoot", "top.md", ".", root_message, true},
    {"SlashInTheRoot", "top.md", "/", "Path must be relative to the workspace.", true},
    {"ToTheSidecar", "top.md", ".plumea", sidecar_message, true},
    {"Missing", "Projects//gone.md", "x.md", "Projects//gone.md no longer exists.", true},
    {"TheSidecar", ".plumea", "x", sidecar_message, true},
};

INSTANTIATE_TEST_SUITE_P(Table, RenameTest, ::testing::ValuesIn(rename_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EntriesTest, Move) {
  // The steps build on each other: an empty destination means the root, and the file ends up in
  // Projects/Archive, where later lines no longer touch it.
  EXPECT_EQ(move_entry(root(), "Projects/plan.md", "").value(), "plan.md");
  EXPECT_EQ(read_file(root() / "plan.md"), "plan");
  EXPECT_EQ(move_entry(root(), "plan.md", "").value(), "plan.md");  // already there
  EXPECT_EQ(move_entry(root(), "plan.md", "Projects/Archive").value(), "Projects/Archive/plan.md");

  EXPECT_EQ(move_entry(root(), "Projects", "Projects/Archive").error(), "A folder cannot be moved inside itself.");
  // The folder itself counts as inside, not only what lies below it.
  EXPECT_EQ(move_entry(root(), "Projects", "Projects").error(), "A folder cannot be moved inside itself.");
  EXPECT_EQ(move_entry(root(), "Projects/other.md", ".plumea").error(), sidecar_message);
  EXPECT_EQ(move_entry(root(), "Projects/other.md", "nowhere").error(), "The destination folder does not exist.");
  // A file as the destination is treated like a folder that is missing.
  EXPECT_EQ(move_entry(root(), "Projects/other.md", "Projects/other.md").error(),
            "The destination folder does not exist.");
  EXPECT_EQ(move_entry(root(), "gone.md", "").error(), "gone.md no longer exists.");
  EXPECT_EQ(move_entry(root(), "", "Projects").error(), root_message);

  write_file(root() / "other.md", "clash");
  EXPECT_EQ(move_entry(root(), "Projects/other.md", "").error(), "other.md already exists in the destination folder.");
  // After the clash the source is still in place, and so is its content.
  EXPECT_EQ(read_file(root() / "Projects/other.md"), "other");
}

// A dangling link is an entry like any other: nothing is renamed or moved over it.
TEST_F(EntriesTest, DanglingLinkTargetIsRefusedLikeAnyExistingEntry) {
  TempDir outside;
  // fs::exists follows links and says no for this one, so the check for a taken name has to look
  // at the link itself. Otherwise the rename would replace it.
  fs::create_symlink(outside / "nowhere.md", root() / "Projects/taken.md");
  fs::create_symlink(outside / "nowhere.md", root() / "Projects/Archive/plan.md");
  EXPECT_EQ(rename_entry(root(), "Projects/plan.md", "taken.md").error(), "taken.md already exists in that folder.");
  EXPECT_EQ(move_entry(root(), "Projects/plan.md", "Projects/Archive").error(),
            "plan.md already exists in the destination folder.");
  EXPECT_EQ(workspace::create_directory(root(), "Projects/taken.md").error(), "Projects/taken.md already exists.");
  EXPECT_TRUE(fs::is_symlink(root() / "Projects/taken.md"));
  EXPECT_TRUE(fs::is_symlink(root() / "Projects/Archive/plan.md"));
  EXPECT_EQ(read_file(root() / "Projects/plan.md"), "plan");
  // Nothing was created through the link either.
  EXPECT_FALSE(fs::exists(outside / "nowhere.md"));
}

TEST_F(EntriesTest, DeleteRemovesTreesButNeverFollowsLinks) {
  TempDir outside;
  write_file(outside / "keep.md", "keep");
  // Sits inside the tree to be deleted. The link has to go with the tree while the folder it leads
  // to stays whole.
  fs::create_directory_symlink(outside.path(), root() / "Projects/Archive/out");
  ASSERT_TRUE(delete_entry(root(), "Projects"));
  EXPECT_FALSE(fs::exists(root() / "Projects"));
  EXPECT_EQ(read_file(outside / "keep.md"), "keep");

  // An entry that is already gone counts as deleted, in contrast to renaming and moving, where a
  // missing source is an error.
  EXPECT_TRUE(delete_entry(root(), "never-there.md"));
  EXPECT_EQ(delete_entry(root(), "").error(), root_message);
  EXPECT_EQ(delete_entry(root(), ".plumea").error(), sidecar_message);
  EXPECT_TRUE(fs::exists(root() / ".plumea/backups"));
}

TEST_F(EntriesTest, DeleteThroughAnInsideLinkRemovesTheTarget) {
  // A link named in the request is resolved first, unlike one met while a tree is being deleted,
  // so the folder behind it is what goes.
  fs::create_directory_symlink(root() / "Projects", root() / "alias");
  ASSERT_TRUE(delete_entry(root(), "alias"));
  EXPECT_FALSE(fs::exists(root() / "Projects"));
}

TEST_F(EntriesTest, DeleteFailureNamesThePath) {
  // Other users must be able to enter the root, or the unprivileged call would already fail there
  // and name the wrong reason.
  fs::permissions(root(), fs::perms(0755));
  // Removing a file needs write permission on its folder, not on the file, so taking it away here
  // is what makes the deletion fail.
  fs::permissions(root() / "Projects", fs::perms(0555));
  // Declared outside the block, so the result outlives the time without privileges and is checked
  // after they are back.
  Result<void> deleted;
  {
    ScopedUnprivileged unprivileged;
    // The superuser is not bound by permission bits; if the privileges cannot be dropped the
    // deletion would succeed, so the test is skipped.
    if (!unprivileged.effective()) GTEST_SKIP() << "cannot drop privileges, so permission bits do not apply";
    deleted = delete_entry(root(), "Projects/plan.md");
  }
  ASSERT_FALSE(deleted);
  EXPECT_EQ(deleted.error(),
            "Unable to delete " + (root() / "Projects/plan.md").string() + ": Permission denied (os error 13)");
}

TEST_F(EntriesTest, Preview) {
  write_file(root() / "Projects/Archive/old.md", "x");
  // The two files of the fixture and old.md make 3, and Archive is the 1 folder; Projects itself
  // is not counted.
  auto folder = preview_deletion(root(), "Projects").value();
  EXPECT_TRUE(folder.is_directory);
  EXPECT_EQ(folder.file_count, 3u);
  EXPECT_EQ(folder.directory_count, 1u);

  // A single file counts itself, so the total is 1 rather than 0.
  auto file = preview_deletion(root(), "Projects/plan.md").value();
  EXPECT_FALSE(file.is_directory);
  EXPECT_EQ(file.file_count, 1u);
  EXPECT_EQ(file.directory_count, 0u);

  // No error for a missing entry, in line with the deletion, which succeeds on one as well.
  auto missing = preview_deletion(root(), "gone").value();
  EXPECT_FALSE(missing.is_directory);
  EXPECT_EQ(missing.file_count, 0u);

  fs::create_directories(root() / "empty");
  // Both counts are 0 as for a missing entry; only is_directory tells the two apart.
  auto empty = preview_deletion(root(), "empty").value();
  EXPECT_TRUE(empty.is_directory);
  EXPECT_EQ(empty.file_count + empty.directory_count, 0u);

  EXPECT_EQ(preview_deletion(root(), ".plumea").error(), sidecar_message);
}

TEST_F(EntriesTest, PreviewCountsLinksWithoutWalkingThem) {
  TempDir outside;
  write_file(outside / "a.md", "x");
  fs::create_directories(root() / "links");
  fs::create_directory_symlink(outside.path(), root() / "links/out");
  fs::create_directory_symlink(root() / "Projects", root() / "links/in");
  // Leads back to the folder that holds it, so a walk that followed links would go round in
  // circles.
  fs::create_directory_symlink(root() / "links", root() / "links/self");
  auto preview = preview_deletion(root(), "links").value();
  // Each of the three links counts as one file. Neither a.md outside nor the contents of Projects
  // are added.
  EXPECT_EQ(preview.file_count, 3u);
  EXPECT_EQ(preview.directory_count, 0u);
}

TEST_F(EntriesTest, PreviewOfAnUnreadableSubfolderFails) {
  fs::permissions(root(), fs::perms(0755));
  fs::permissions(root() / "Projects", fs::perms(0755));
  // Without any permission the subfolder can be seen but not listed.
  fs::permissions(root() / "Projects/Archive", fs::perms(0));
  // Starts out as a failure, so a call that never happened could not pass for a success.
  Result<DeletionPreview> preview = fail("not run");
  {
    ScopedUnprivileged unprivileged;
    if (!unprivileged.effective()) GTEST_SKIP() << "cannot drop privileges, so permission bits do not apply";
    preview = preview_deletion(root(), "Projects");
  }
  // One unreadable subfolder fails the whole preview, since a count that left it out would
  // understate what the deletion removes.
  ASSERT_FALSE(preview);
  EXPECT_EQ(preview.error(),
            "Unable to read " + (root() / "Projects/Archive").string() + ": Permission denied (os error 13)");
}

}  // namespace
}  // namespace plumea_lib::workspace
