#include "workspace/checked_write.hpp"

#include <sys/stat.h>

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "temp_workspace.hpp"
#include "workspace/backups.hpp"
#include "workspace/files.hpp"
#include "workspace/names.hpp"
#include "workspace/sidecar.hpp"
#include "workspace/sys.hpp"

namespace plumea_lib::workspace {
namespace {

using plumea_test::read_file;
using plumea_test::TempDir;
using plumea_test::write_file;

ino_t inode_of(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Every regular file's text in the tree, temporaries included.
std::multiset<std::string> texts_in(const fs::path& root) {
  std::multiset<std::string> texts;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) texts.insert(read_file(entry.path()));
  }
  return texts;
}

bool any_temporary_in(const fs::path& root) {
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (is_temporary_name(entry.path().filename().native())) return true;
  }
  return false;
}

class CheckedWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = RootedDir::open(temp.path());
    ASSERT_TRUE(opened);
    dir.emplace(std::move(*opened));
  }

  WriteTarget target(const std::string& name) const { return WriteTarget{*dir, name, temp / name, name}; }

  // What a writer holds after reading the file: the check's view of it.
  std::optional<ExistingFile> judged(const std::string& name) const {
    auto existing = check_expected_revision(target(name), std::nullopt);
    EXPECT_TRUE(existing && *existing);
    return existing ? std::move(*existing) : std::nullopt;
  }

  // Another device's version renamed over the file, as a sync engine does.
  void replace_from_outside(const std::string& name, const std::string& text) const {
    write_file(temp / ".incoming", text);
    fs::rename(temp / ".incoming", temp / name);
  }

  TempDir temp;
  std::optional<RootedDir> dir;
};

// The first thousand conflict-copy names are taken: the version that landed between
// the check and the swap still gets a name of its own, and the reply names it.
TEST_F(CheckedWriteTest, OutsideVersionGetsATimedNameWhenTheNumberedOnesAreTaken) {
  write_file(temp / "plan.md", "seen");
  for (unsigned n = 1; n <= max_numbered_conflict_copies; ++n) {
    write_file(temp / conflict_copy_name("plan.md", std::to_string(n)), "older copy");
  }
  auto existing = judged("plan.md");
  replace_from_outside("plan.md", "from the other device");

  auto written = replace_checked(target("plan.md"), "mine", existing, true);
  ASSERT_FALSE(written);
  EXPECT_NE(written.error().find("plan.md changed outside Plumea since it was opened. The version from outside was "
                                 "kept as plan (conflict "),
            std::string::npos)
      << written.error();
  EXPECT_EQ(read_file(temp / "plan.md"), "mine");
  EXPECT_EQ(texts_in(temp.path()).count("from the other device"), 1u);
  EXPECT_FALSE(any_temporary_in(temp.path()));

  // Nothing the next approval sweeps holds it.
  EXPECT_EQ(remove_leftover_temporaries(*dir, sys::now_nanoseconds() + 1), 0u);
  EXPECT_EQ(texts_in(temp.path()).count("from the other device"), 1u);
}

// A write that overrides whatever is there keeps the outside version too, and succeeds.
TEST_F(CheckedWriteTest, OverridingWriteKeepsTheOutsideVersionBesideTheFile) {
  write_file(temp / "plan.md", "seen");
  auto existing = judged("plan.md");
  replace_from_outside("plan.md", "from the other device");
  auto written = replace_checked(target("plan.md"), "mine", existing, false);
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(read_file(temp / "plan.md"), "mine");
  EXPECT_EQ(read_file(temp / "plan (conflict 1).md"), "from the other device");
  EXPECT_FALSE(any_temporary_in(temp.path()));
}

class BackupTest : public ::testing::Test {
 protected:
  fs::path root() const { return temp.path(); }
  TempDir temp;
};

// The replaced version becomes the backup as it is: its own file, moved, not copied.
TEST_F(BackupTest, ReplacedVersionIsMovedIntoTheBackup) {
  ASSERT_TRUE(write_note(root(), "n.md", "first", std::nullopt));
  ino_t first = inode_of(root() / "n.md");
  ASSERT_TRUE(write_note(root(), "n.md", "second", std::nullopt));
  EXPECT_EQ(read_file(root() / ".plumea/backups/n.md.bak"), "first");
  EXPECT_EQ(inode_of(root() / ".plumea/backups/n.md.bak"), first);
  EXPECT_FALSE(any_temporary_in(root()));
}

// A note with a second link could be written through it later: that one is copied,
// so the backup keeps the text the save replaced.
TEST_F(BackupTest, NoteWithAnotherLinkIsCopiedIntoTheBackup) {
  ASSERT_TRUE(write_note(root(), "n.md", "first", std::nullopt));
  fs::create_hard_link(root() / "n.md", root() / "elsewhere.md");
  ASSERT_TRUE(write_note(root(), "n.md", "second", std::nullopt));
  std::ofstream(root() / "elsewhere.md", std::ios::trunc) << "written through the other link";
  EXPECT_EQ(read_file(root() / ".plumea/backups/n.md.bak"), "first");
  EXPECT_NE(inode_of(root() / ".plumea/backups/n.md.bak"), inode_of(root() / "elsewhere.md"));
}

// Another version landed between the check and the swap: it is the conflict copy,
// and the backup holds the version the writer had seen.
TEST_F(BackupTest, ConflictKeepsBothTheOutsideVersionAndTheSeenOne) {
  write_file(root() / "n.md", "seen");
  auto dir = RootedDir::open(root());
  ASSERT_TRUE(dir);
  ASSERT_TRUE(prepare_backups_folder(*dir));
  WriteTarget target{*dir, "n.md", root() / "n.md", "n.md"};
  auto existing = check_expected_revision(target, std::nullopt);
  ASSERT_TRUE(existing && *existing);
  write_file(root() / ".incoming", "outside");
  fs::rename(root() / ".incoming", root() / "n.md");

  auto written = replace_checked(target, "mine", *existing, true, backup_path("n.md"));
  ASSERT_FALSE(written);
  EXPECT_EQ(read_file(root() / "n.md"), "mine");
  EXPECT_EQ(read_file(root() / "n (conflict 1).md"), "outside");
  EXPECT_EQ(read_file(root() / ".plumea/backups/n.md.bak"), "seen");
  EXPECT_FALSE(any_temporary_in(root()));
}


// Where the backup cannot be made (here a folder, with something in it, stands at its
// name), the save fails and the version it would have replaced stays the file: a save
// may not leave the previous text nowhere, whether or not the writer passed a revision.
TEST_F(BackupTest, ABackupThatCannotBeMadeFailsTheSaveAndReplacesNothing) {
  for (bool expects_revision : {false, true}) {
    SCOPED_TRACE(expects_revision ? "with a revision" : "overriding");
    TempDir fresh;
    write_file(fresh / "n.md", "the other device's version");
    write_file(fresh / ".plumea/backups/n.md.bak/in the way", "x");
    std::optional<std::string> expected;
    if (expects_revision) expected = revision_of(fresh / "n.md").value();
    auto written = write_note(fresh.path(), "n.md", "mine", expected);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), "Unable to back up n.md: Is a directory (os error 21)");
    EXPECT_EQ(read_file(fresh / "n.md"), "the other device's version");
    EXPECT_EQ(texts_in(fresh.path()).count("mine"), 0u);
    EXPECT_FALSE(any_temporary_in(fresh.path()));
  }
}

// The same when another version lands between the check and the swap: the seen
// version cannot become the backup, so the swap is undone and the outside version
// stays the file.
TEST_F(BackupTest, ABackupThatCannotBeMadeAfterAnOutsideChangeUndoesTheSwap) {
  write_file(root() / "n.md", "seen");
  write_file(root() / ".plumea/backups/n.md.bak/in the way", "x");
  auto dir = RootedDir::open(root());
  ASSERT_TRUE(dir);
  WriteTarget target{*dir, "n.md", root() / "n.md", "n.md"};
  auto existing = check_expected_revision(target, std::nullopt);
  ASSERT_TRUE(existing && *existing);
  write_file(root() / ".incoming", "outside");
  fs::rename(root() / ".incoming", root() / "n.md");

  auto written = replace_checked(target, "mine", *existing, false, backup_path("n.md"));
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), "Unable to back up n.md: Is a directory (os error 21)");
  EXPECT_EQ(read_file(root() / "n.md"), "outside");
  EXPECT_EQ(texts_in(root()).count("mine"), 0u);
  EXPECT_FALSE(any_temporary_in(root()));
}

}  // namespace
}  // namespace plumea_lib::workspace
