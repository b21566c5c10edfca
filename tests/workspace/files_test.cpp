/*
 * Saves notes through write_note in temporary workspaces and checks the note, its backup under
 * .plumea/backups and any leftover files together. A save over an existing note leaves the version
 * before it as the backup, under a name flattened from the note's path. Revisions, made of
 * modification time, size and inode, tie saves together: the caller hands back the one it last
 * saw, and a mismatch stops the save before anything is written. The later tests cover saves that
 * fail part way and the rules for temporary and backup names.
 */
#include "workspace/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "temp_workspace.hpp"
#include "workspace/names.hpp"
#include "workspace/sys.hpp"
#include "workspace/text.hpp"

namespace plumea_lib::workspace {
namespace {

using plumea_test::entry_count;
using plumea_test::read_file;
using plumea_test::ScopedUnprivileged;
using plumea_test::TempDir;
using plumea_test::write_file;

// Gives each test its own empty workspace. The path helpers take names relative to it, and backup
// takes the flattened file name, not the note's path.
class NoteTest : public ::testing::Test {
 protected:
  fs::path root() const { return temp.path(); }
  std::string backup(const std::string& name) const { return read_file(root() / ".plumea/backups" / name); }
  std::string revision(const std::string& rel) const { return revision_of(root() / rel).value(); }

  // The inode number of a file, as the revision's last part shows it.
  std::string inode(const std::string& rel) const {
    // A failed stat gives "?", which cannot equal the digits at the end of a revision, so the
    // comparison fails visibly.
    struct stat st {};
    if (::stat((root() / rel).c_str(), &st) != 0) return "?";
    return std::to_string(static_cast<unsigned long long>(st.st_ino));
  }

  // Sets access and modification time alike. Seconds may be negative for times before 1970, while
  // the nanoseconds must stay within 0 to 999999999.
  void set_mtime(const fs::path& path, time_t seconds, long nanos) {
    timespec times[2] = {{seconds, nanos}, {seconds, nanos}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }

  TempDir temp;
};

TEST(NoteRuleTest, MarkdownExtensions) {
  // Only the part after the last dot counts, in any letter case, and a name that is just ".md" is
  // a dotfile without an extension. The Kelvin sign literal is split in two because "\xAAd" would
  // be read as one longer hex escape.
  const std::pair<const char*, bool> cases[] = {
      {"plan.md", true},        {"plan.MD", true},   {"plan.Markdown", true}, {"a.b.md", true},
      {"plan.mar\xE2\x84\xAA" "down", true},  // Kelvin sign lowercases to k
      {"plan.txt", false},      {"plan.", false},    {".md", false},          {"plan", false},
      {"plan.md.txt", false},   {"plan.mdx", false}, {"md", false},
  };
  for (const auto& [name, accepted] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(has_note_extension(fs::path("/w/dir") / name), accepted);
  }
}

// The expected error is a function because the folder message contains the temporary root, which
// is known only once the test runs.
struct RefusalCase {
  const char* name;
  const char* relative;
  std::string (*error)(const fs::path& root);
};

// GoogleTest finds this by argument lookup and prints the case name in place of the struct's raw
// bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }


// NoteTest is a plain fixture, so the parameter is mixed in through WithParamInterface; the TEST_F
// cases can go on using NoteTest without one.
class WriteRefusalTest : public NoteTest, public ::testing::WithParamInterface<RefusalCase> {};

// The write refuses the root, then the sidecar, then non-Markdown names, then folders.
TEST_P(WriteRefusalTest, RefusesInOrderAndWritesNothing) {
  // The folder has a Markdown name so that it passes the extension rule and reaches the folder
  // check. Both folders exist before the count, so any new entry comes from the write.
  fs::create_directories(root() / "folder.md");
  fs::create_directories(root() / ".plumea");
  auto before = entry_count(root());
  // std::nullopt means that the caller has no expectation about the note, so no revision check can
  // be what refuses the write.
  auto written = write_note(root(), GetParam().relative, "text", std::nullopt);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), GetParam().error(root()));
  EXPECT_EQ(entry_count(root()), before);
  EXPECT_EQ(entry_count(root() / ".plumea"), 0u);
}

// The order shows in inputs that break two rules: ".plumea/x.txt" is in the sidecar and is not
// Markdown, and must get the sidecar message.
const RefusalCase refusal_cases[] = {
    {"Root", "", [](const fs::path&) { return std::string("The workspace root cannot be changed from inside Plumea."); }},
    {"SidecarEvenWhenNotMarkdown", ".plumea/x.txt",
     [](const fs::path&) { return std::string(".plumea holds Plumea's own files and cannot be changed here."); }},
    {"NotMarkdown", "plan.txt", [](const fs::path&) { return std::string("Plumea only writes Markdown files."); }},
    {"Folder", "folder.md", [](const fs::path& r) { return (r / "folder.md").string() + " is a folder."; }},
    {"DotDot", "../x.md", [](const fs::path&) { return std::string(R"(Path may not contain "..".)"); }},
};

INSTANTIATE_TEST_SUITE_P(Table, WriteRefusalTest, ::testing::ValuesIn(refusal_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NoteTest, CreatesFoldersAndReportsTheWrittenRevision) {
  auto written = write_note(root(), "a/b/c.md", "# Hello\r\n", std::nullopt);
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(written->path, "a/b/c.md");
  // The text goes to disk byte for byte, with the "\r\n" line ending kept.
  EXPECT_EQ(read_file(root() / "a/b/c.md"), "# Hello\r\n");
  EXPECT_EQ(written->revision, revision("a/b/c.md"));
  // The middle part of a revision is the size in bytes: "# Hello" is 7 and "\r\n" adds 2, giving
  // 9.
  EXPECT_NE(written->revision.find("-9-"), std::string::npos);
  EXPECT_FALSE(fs::exists(root() / ".plumea/backups/a_b_c.md.bak"));  // nothing to back up
  EXPECT_EQ(entry_count(root() / "a/b"), 1u);                          // no temporary file left
}

TEST_F(NoteTest, SecondSaveBacksUpTheFirstAndKeepsPermissionBits) {
  ASSERT_TRUE(write_note(root(), "Projects/2024/plan.md", "first", std::nullopt));
  // The save puts a new file in the note's place, so the bits set here survive only if they are
  // carried over to it.
  fs::permissions(root() / "Projects/2024/plan.md", fs::perms(0640));
  auto second = write_note(root(), "Projects/2024/plan.md", "second", std::nullopt);
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ(read_file(root() / "Projects/2024/plan.md"), "second");
  EXPECT_EQ(backup("Projects_2024_plan.md.bak"), "first");
  EXPECT_EQ(fs::status(root() / "Projects/2024/plan.md").permissions(), fs::perms(0640));
  EXPECT_EQ(fs::status(root() / ".plumea/backups/Projects_2024_plan.md.bak").permissions(), fs::perms(0640));
}

TEST_F(NoteTest, ShorterNoteLeavesAnExactBackup) {
  // The second save backs up 5000 bytes and the third backs up 5. A backup overwritten in place
  // without being cut would still end in 4995 old letters.
  ASSERT_TRUE(write_note(root(), "n.md", std::string(5000, 'l'), std::nullopt));
  ASSERT_TRUE(write_note(root(), "n.md", "short", std::nullopt));
  ASSERT_TRUE(write_note(root(), "n.md", "third", std::nullopt));
  EXPECT_EQ(backup("n.md.bak"), "short");
}

TEST_F(NoteTest, MatchingRevisionWritesStaleOneConflictsWithNothingChanged) {
  auto first = write_note(root(), "n.md", "one", std::nullopt);
  ASSERT_TRUE(first);
  // The revision returned by one save is valid for the next, so a page can keep saving without
  // reading the note again.
  auto second = write_note(root(), "n.md", "two", first->revision);
  ASSERT_TRUE(second) << second.error();

  // An outside edit: the page's revision is stale now.
  write_file(root() / "n.md", "outside edit");
  auto backup_before = backup("n.md.bak");
  // Three ways to be out of date: the revision of the first save, that of the second, and the
  // empty string, which claims there was no note at all. None may touch the note or its backup.
  for (const std::string& expected : {first->revision, second->revision, std::string()}) {
    SCOPED_TRACE(expected);
    auto refused = write_note(root(), "n.md", "three", expected);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "n.md changed outside Plumea since it was opened.");
  }
  EXPECT_EQ(read_file(root() / "n.md"), "outside edit");
  EXPECT_EQ(backup("n.md.bak"), backup_before);
}

TEST_F(NoteTest, ConflictCheckCreatesNothing) {
  write_file(root() / "n.md", "x");
  // "1-1" lacks the inode part, so it cannot equal a real revision. The sidecar folder must not
  // appear, which proves that the comparison comes before the backup folder is made.
  auto refused = write_note(root(), "n.md", "y", std::string("1-1"));
  ASSERT_FALSE(refused);
  EXPECT_FALSE(fs::exists(root() / ".plumea"));
}

TEST_F(NoteTest, EmptyExpectedRevisionCreatesAMissingNote) {
  // The empty string expects that no note exists, unlike std::nullopt, which expects nothing. Here
  // the note is indeed missing, so the save goes ahead.
  auto written = write_note(root(), "new.md", "x", std::string());
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(read_file(root() / "new.md"), "x");
  EXPECT_FALSE(fs::exists(root() / ".plumea/backups/new.md.bak"));
}

// The page saw the note, so it was deleted since: saving would undo that delete.
TEST_F(NoteTest, RevisionOfANoteRemovedSinceIsRefusedWithNothingWritten) {
  auto first = write_note(root(), "sub/gone.md", "x", std::nullopt);
  ASSERT_TRUE(first);
  fs::remove_all(root() / "sub");
  // The sidecar goes too, so the workspace is empty and the final count of 0 shows anything the
  // refused save might have made.
  fs::remove_all(root() / ".plumea");
  auto refused = write_note(root(), "sub/gone.md", "y", first->revision);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "sub/gone.md was removed outside Plumea since it was opened.");
  EXPECT_EQ(entry_count(root()), 0u);  // no folder, backup or temporary file made
}

// Sync engines replace a file by rename and carry the other device's modification
// time over; an edit of the same length must still be seen.
TEST_F(NoteTest, ReplacementWithTheSameSizeAndModificationTimeIsAConflict) {
  auto first = write_note(root(), "n.md", "mine", std::nullopt);
  ASSERT_TRUE(first);
  struct stat before {};
  ASSERT_EQ(::stat((root() / "n.md").c_str(), &before), 0);
  // "mine" and "them" are both 4 bytes. The replacement is written while the old note still
  // exists, so the two files cannot share an inode number.
  write_file(root() / ".incoming", "them");
  // The time is set before the rename, which keeps both the file's modification time and its
  // inode.
  set_mtime(root() / ".incoming", before.st_mtim.tv_sec, before.st_mtim.tv_nsec);
  fs::rename(root() / ".incoming", root() / "n.md");

  std::string now = revision("n.md");
  // Cutting at the last "-" leaves time and size, which must be equal here. That proves the inode
  // alone reveals the replacement.
  EXPECT_EQ(now.substr(0, now.rfind('-')), first->revision.substr(0, first->revision.rfind('-')));
  auto refused = write_note(root(), "n.md", "mine again", first->revision);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "n.md changed outside Plumea since it was opened.");
  EXPECT_EQ(read_file(root() / "n.md"), "them");
}

// What backup tools and sync clients do to a note without touching its text: each
// changes the change time, none the revision, so the next save is no conflict.
struct MetadataChange {
  const char* name;
  bool (*apply)(const fs::path& note);
};

void PrintTo(const MetadataChange& c, std::ostream* os) { *os << c.name; }

const MetadataChange metadata_changes[] = {
    {"chmod_to_the_same_bits", [](const fs::path& note) { return ::chmod(note.c_str(), 0644) == 0; }},
    {"hard_link_made_by_a_backup_tool",
     [](const fs::path& note) { return ::link(note.c_str(), (note.parent_path() / "linked-copy").c_str()) == 0; }},
    {"extended_attribute_set_by_a_sync_client",
     [](const fs::path& note) {
       // A file system without user attributes answers ENOTSUP. That counts as applied, and the
       // case then only checks a save with no change before it.
       return ::setxattr(note.c_str(), "user.sync.state", "1", 1, 0) == 0 || errno == ENOTSUP;
     }},
    {"owner_set_to_itself", [](const fs::path& note) { return ::chown(note.c_str(), ::getuid(), ::getgid()) == 0; }},
};

class MetadataChangeTest : public NoteTest, public ::testing::WithParamInterface<MetadataChange> {};

TEST_P(MetadataChangeTest, IsNoConflict) {
  auto first = write_note(root(), "n.md", "mine", std::nullopt);
  ASSERT_TRUE(first);
  // Fixes the bits at 0644 first, so the chmod case really sets the same bits again. The revision
  // is taken after this step, so only the applied change lies between it and the save.
  ASSERT_EQ(::chmod((root() / "n.md").c_str(), 0644), 0);
  auto seen = revision("n.md");
  struct stat before {};
  ASSERT_EQ(::stat((root() / "n.md").c_str(), &before), 0);
  ::usleep(20'000);  // the change time moves at the kernel's clock tick
  ASSERT_TRUE(GetParam().apply(root() / "n.md")) << std::strerror(errno);

  EXPECT_EQ(revision("n.md"), seen);
  // Comparing revisions is not enough: the save itself must accept the revision seen before the
  // change.
  auto saved = write_note(root(), "n.md", "mine, edited", seen);
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(read_file(root() / "n.md"), "mine, edited");
}

INSTANTIATE_TEST_SUITE_P(Table, MetadataChangeTest, ::testing::ValuesIn(metadata_changes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NoteTest, RepliesWithTheResolvedLabel) {
  fs::create_directories(root() / "real");
  fs::create_directory_symlink(root() / "real", root() / "alias");
  // The reply is the path the note really has inside the workspace, so "./" disappears and a link
  // to a folder is replaced by its target. Two spellings of one note thus get one label.
  EXPECT_EQ(write_note(root(), "./a.md", "x", std::nullopt)->path, "a.md");
  EXPECT_EQ(write_note(root(), "alias/b.md", "x", std::nullopt)->path, "real/b.md");
  EXPECT_EQ(read_file(root() / "real/b.md"), "x");
}

TEST_F(NoteTest, DanglingLinkAtTheNoteIsReplacedNotFollowed) {
  TempDir outside;
  fs::create_symlink(outside / "victim.md", root() / "n.md");
  auto written = write_note(root(), "n.md", "x", std::nullopt);
  ASSERT_TRUE(written) << written.error();
  // Writing through the link would have created this file outside the workspace.
  EXPECT_FALSE(fs::exists(outside / "victim.md"));
  EXPECT_FALSE(fs::is_symlink(root() / "n.md"));
  EXPECT_EQ(read_file(root() / "n.md"), "x");
}

// A link planted where the backup goes is replaced, never written through.
TEST_F(NoteTest, PlantedBackupLinkIsReplacedNotFollowed) {
  TempDir outside;
  write_file(outside / "victim.txt", "precious");
  // The owner-only bits act as a marker: if the note's permissions were applied through the link,
  // the check below would see them change.
  fs::permissions(outside / "victim.txt", fs::perms::owner_read | fs::perms::owner_write);
  // The note must exist already, or the save would have no old version to back up and would never
  // reach the planted link.
  write_file(root() / "victim.md", "old note");
  fs::create_directories(root() / ".plumea/backups");
  fs::create_symlink(outside / "victim.txt", root() / ".plumea/backups/victim.md.bak");
  ASSERT_TRUE(write_note(root(), "victim.md", "new note", std::nullopt));
  EXPECT_EQ(read_file(outside / "victim.txt"), "precious");
  EXPECT_EQ(fs::status(outside / "victim.txt").permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(fs::is_symlink(root() / ".plumea/backups/victim.md.bak"));
  EXPECT_EQ(backup("victim.md.bak"), "old note");
}

// A sidecar folder swapped for a link after approval: the save fails, nothing lands outside.
TEST_F(NoteTest, SidecarFolderThatBecameALinkFailsTheSave) {
  TempDir outside;
  write_file(root() / "n.md", "old");
  fs::create_directories(root() / ".plumea");
  // The link leads to a real folder, so following it would succeed. Only a refusal to follow it
  // keeps the backup inside the workspace.
  fs::create_directory_symlink(outside.path(), root() / ".plumea/backups");
  auto refused = write_note(root(), "n.md", "new", std::nullopt);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Unable to create " + (root() / ".plumea/backups").string() +
                                 ": Too many levels of symbolic links (os error 40)");
  // The old text is still there because a save that cannot open its backup folder stops before it
  // replaces the note.
  EXPECT_EQ(read_file(root() / "n.md"), "old");
  EXPECT_TRUE(fs::is_empty(outside.path()));
}

TEST_F(NoteTest, SidecarThatIsAFileFailsTheBackupAndKeepsTheNote) {
  write_file(root() / "n.md", "old");
  // With a plain file in the sidecar's place no backup can be kept, so the save gives up instead
  // of replacing the note without one.
  write_file(root() / ".plumea", "not a folder");
  auto written = write_note(root(), "n.md", "new", std::nullopt);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(),
            "Unable to create " + (root() / ".plumea/backups").string() + ": Not a directory (os error 20)");
  EXPECT_EQ(read_file(root() / "n.md"), "old");
}

TEST_F(NoteTest, ParentThatIsAFileFails) {
  write_file(root() / "file", "x");
  auto written = write_note(root(), "file/n.md", "new", std::nullopt);
  ASSERT_FALSE(written);
  // The folder step finds a regular file under that name, so the error names the parent and not
  // the note.
  EXPECT_EQ(written.error(), "Unable to create " + (root() / "file").string() + ": File exists (os error 17)");
}

TEST_F(NoteTest, UnwritableFolderFailsWithoutATemporaryFileAndKeepsTheBackupBefore) {
  write_file(root() / "locked/n.md", "old");
  write_file(root() / ".plumea/backups/locked_n.md.bak", "older");
  // The permissions leave one possible cause of failure. The root can be entered and the backup
  // folder written by another user, the note can be read, and only "locked" refuses new entries.
  fs::permissions(root(), fs::perms(0755));
  fs::permissions(root() / ".plumea/backups", fs::perms(0777));
  fs::permissions(root() / "locked/n.md", fs::perms(0644));
  fs::permissions(root() / "locked", fs::perms(0555));
  // Declared outside the block so that the result outlives the dropped privileges; the placeholder
  // error would show if the write never ran.
  Result<NoteWriteResult> written = fail("not run");
  {
    // Root ignores permission bits, so the write runs without privileges. The block ends before
    // the checks, which read the files with the usual rights.
    ScopedUnprivileged unprivileged;
    if (!unprivileged.effective()) GTEST_SKIP() << "cannot drop privileges, so permission bits do not apply";
    written = write_note(root(), "locked/n.md", "new", std::nullopt);
  }
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), "Unable to write locked/n.md: Permission denied (os error 13)");
  EXPECT_EQ(read_file(root() / "locked/n.md"), "old");
  EXPECT_EQ(backup("locked_n.md.bak"), "older");  // a backup moves only once the save is done
  // The one entry is the note itself, so no temporary file was left beside it.
  EXPECT_EQ(entry_count(root() / "locked"), 1u);
}

// A tiny file system that fills up: the write fails, the note keeps its old content,
// the backup before it stays whole, and no temporary file remains.
TEST_F(NoteTest, FullFileSystemLosesNothing) {
  fs::path mount_point = root() / "tiny";
  plumea_test::TinyDisk disk(mount_point);
  // Mounting needs rights that many test machines do not give, so the test is skipped there and
  // not failed.
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here: " << disk.why();

  const std::string older_text(4096, 'a');
  const std::string old_text(4096, 'o');
  // After these two saves the note holds the "o" text and the backup the "a" text, so the checks
  // below can tell which version ended up where.
  ASSERT_TRUE(write_note(mount_point, "n.md", older_text, std::nullopt));
  ASSERT_TRUE(write_note(mount_point, "n.md", old_text, std::nullopt));  // the backup holds older_text
  {
    // Fill every remaining block.
    std::ofstream filler(mount_point / "filler", std::ios::binary);
    std::string block(4096, 'f');
    // Flushing after each block makes a full disk show up at once as a stream error, which ends
    // the loop. Without it the data could wait in the stream's buffer.
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
    }
  }
  // These 65536 bytes cannot fit on the filled disk, so the write of the new version fails before
  // the note is replaced.
  auto written = write_note(mount_point, "n.md", std::string(64 * 1024, 'n'), std::nullopt);
  ASSERT_FALSE(written);
  // The backup is replaced only by the version a finished save swapped out, so the
  // one before it stays whole.
  EXPECT_EQ(written.error(), "Unable to write n.md: No space left on device (os error 28)");
  EXPECT_EQ(read_file(mount_point / "n.md"), old_text);
  EXPECT_EQ(read_file(mount_point / ".plumea/backups/n.md.bak"), older_text);
  // A temporary file could be left beside the note or beside the backup, so both folders are
  // searched.
  for (const auto& folder : {mount_point, mount_point / ".plumea/backups"}) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      EXPECT_FALSE(entry.path().filename().string().ends_with(".plumea-tmp")) << entry.path();
    }
  }
}

TEST_F(NoteTest, RevisionFormat) {
  write_file(root() / "n.md", "12345");
  // Zero seconds and 250 nanoseconds give "250", the text "12345" gives "5", and the inode comes
  // last.
  set_mtime(root() / "n.md", 0, 250);
  EXPECT_EQ(revision("n.md"), "250-5-" + inode("n.md"));
  // Times before 1970 are written as 0, so a revision has no minus sign that could be taken for a
  // separator.
  set_mtime(root() / "n.md", -10, 0);
  EXPECT_EQ(revision("n.md"), "0-5-" + inode("n.md"));
  // Seconds and nanoseconds join into one count: 1700000000 times 1000000000 plus 123456789.
  set_mtime(root() / "n.md", 1'700'000'000, 123'456'789);
  EXPECT_EQ(revision("n.md"), "1700000000123456789-5-" + inode("n.md"));

  // Filled in by hand, with the other fields zero, to test the formatting without a file. Five
  // seconds before 1970 plus 1 nanosecond is still negative, so the time part is 0.
  struct stat before_1970 {};
  before_1970.st_mtim = {-5, 1};
  before_1970.st_ino = 77;
  before_1970.st_size = 7;
  EXPECT_EQ(revision_from_status(before_1970), "0-7-77");
  EXPECT_EQ(revision_of(root() / "gone.md").error(),
            "Unable to read " + (root() / "gone.md").string() + ": No such file or directory (os error 2)");
}

TEST_F(NoteTest, NoteRevisionQuery) {
  write_file(root() / "n.md", "12345");
  set_mtime(root() / "n.md", 0, 250);
  write_file(root() / "n.txt", "x");
  write_file(root() / ".plumea/inside.md", "x");
  fs::create_directories(root() / "notes");
  fs::create_directories(root() / "notes.md");

  EXPECT_EQ(note_revision(root(), "n.md").value(), "250-5-" + inode("n.md"));
  // A missing note is a successful answer without a value, not an error, so a caller can tell "not
  // there" from "not allowed".
  EXPECT_EQ(note_revision(root(), "missing.md").value(), std::nullopt);
  // The missing path ends in ".txt" and still gets no error, so existence is looked at before the
  // extension.
  EXPECT_EQ(note_revision(root(), "missing/deeper.txt").value(), std::nullopt);
  // Asking for a revision is allowed inside the sidecar, although write_note refuses that place.
  EXPECT_TRUE(note_revision(root(), ".plumea/inside.md").value().has_value());
  EXPECT_EQ(note_revision(root(), "n.txt").error(), "Plumea only writes Markdown files.");
  // A folder without a Markdown name fails on the extension; only "notes.md" gets as far as the
  // folder check.
  EXPECT_EQ(note_revision(root(), "notes").error(), "Plumea only writes Markdown files.");
  EXPECT_EQ(note_revision(root(), "").error(), "Plumea only writes Markdown files.");
  EXPECT_EQ(note_revision(root(), "notes.md").error(), (root() / "notes.md").string() + " is a folder.");
}

TEST(NoteNamesTest, TemporaryNameHasTheNoteAndTheTime) {
  // The number is passed in, so the name can be predicted: a dot, the note's name, the number and
  // the suffix.
  std::string name = temporary_name("plan.md", 123);
  EXPECT_EQ(name, ".plan.md.123.plumea-tmp");
  EXPECT_TRUE(is_temporary_name(name));
}

TEST(NoteNamesTest, OnlyOurTemporaryNamesAreRecognised) {
  for (std::string_view name : {".plan.md.123.plumea-tmp", ".a.b.md.1.plumea-tmp"}) {
    EXPECT_TRUE(is_temporary_name(name)) << name;
  }
  // Each name breaks the pattern in one place or more: no leading dot, no number, a letter in the
  // number, text after the suffix, an empty note name, another suffix, or the suffix alone.
  for (std::string_view name : {"plan.md.123.plumea-tmp", ".plan.md.plumea-tmp", ".plan.md.12x.plumea-tmp",
                                ".plan.md.123.plumea-tmp.md", "..123.plumea-tmp", ".plan.md.123.tmp", ".plumea-tmp"}) {
    EXPECT_FALSE(is_temporary_name(name)) << name;
  }
}

// 80 CJK characters: 240 bytes, so the name alone is within the limit but the
// temporary and backup names built from it are not.
std::string long_cjk_name(const char* extension, const char* character = "\xE6\xBC\xA2") {
  std::string name;
  for (int i = 0; i < 80; ++i) name += character;
  return name + extension;
}

TEST(NoteNamesTest, LongNamesAreShortenedAtACharacterAndStayApart) {
  std::string first = long_cjk_name(".md");
  std::string second = long_cjk_name(".md", "\xE5\xAD\x97");
  // Unshortened, the temporary name would take 275 bytes: a dot, 243 for the note, a dot, 19
  // digits and 11 for the suffix. The conflict copy would take 279.
  for (const auto& name : {temporary_name(first, 1'700'000'000'000'000'000ull), backup_name("dir/" + first),
                           conflict_copy_name(first + std::string(20, 'x') + ".md", "3")}) {
    SCOPED_TRACE(name);
    EXPECT_LE(name.size(), name_limit);
    // lossy_utf8 changes malformed text, so a three-byte character cut in the middle would make
    // the two sides differ.
    EXPECT_EQ(lossy_utf8(name), name);  // no character cut in half
  }
  EXPECT_TRUE(is_temporary_name(temporary_name(first, 5)));
  EXPECT_NE(backup_name(first), backup_name(second));
  // The name must depend on the label alone, or each save would start another backup instead of
  // replacing the last one.
  EXPECT_EQ(backup_name(first), backup_name(first));
  EXPECT_EQ(backup_name("a/b/c.md"), "a_b_c.md.bak");
  EXPECT_EQ(conflict_copy_name("plan.md", "2"), "plan (conflict 2).md");
}

TEST_F(NoteTest, BackupNamesFlattenBothSeparators) {
  ASSERT_TRUE(write_note(root(), "a/b.md", "x", std::nullopt));
  // The first save has nothing to back up, so it takes a second one to produce the file.
  ASSERT_TRUE(write_note(root(), "a/b.md", "y", std::nullopt));
  EXPECT_EQ(backup("a_b.md.bak"), "x");
}

// Labels that the flattened name would put together: each keeps a backup of its own,
// and a label without "_", "\\" or "%" keeps the name its backup always had.
TEST(NoteNamesTest, NoTwoNotesShareABackup) {
  const std::vector<std::string> labels = {"a/b.md",     "a_b.md",   "a\\b.md", "a%5Fb.md", "a/b_c.md",
                                           "a_b/c.md",   "a_b_c.md", "a/b/c.md", "a%b.md",   "a%25b.md",
                                           "x/a%5Fb.md", "x_a_b.md", "x/a_b.md", "x_a/b.md"};
  // The set drops duplicates, so it reaches the number of labels only if no two of them share a
  // name.
  std::set<std::string> names;
  for (const auto& label : labels) names.insert(backup_name(label));
  EXPECT_EQ(names.size(), labels.size());
  EXPECT_EQ(backup_name("Projects/2024/plan.md"), "Projects_2024_plan.md.bak");
  EXPECT_EQ(backup_name("a/b.md"), "a_b.md.bak");
  // A separator becomes "_", so a real "_" is written as "%5F", its ASCII code in hex. A literal
  // "%" must change too, or "a%5Fb.md" would meet "a_b.md". The long name below comes to 255
  // bytes: 234, then "~", 16 characters and ".bak".
  EXPECT_EQ(backup_name("a_b.md"), "a%5Fb.md.bak");
  // The page names a browser folder's backups the same way and holds the same long-name case.
  EXPECT_EQ(backup_name(std::string(300, 'x') + ".md"), std::string(234, 'x') + "~f3d6246c5ffb252e.bak");
}

TEST_F(NoteTest, NotesWhoseFlatNamesMeetKeepTheirOwnBackups) {
  // Both notes are saved twice before anything is checked, so with a shared backup the second
  // label would have overwritten the first one's text.
  for (const char* label : {"a/b.md", "a_b.md"}) {
    ASSERT_TRUE(write_note(root(), label, std::string("first of ") + label, std::nullopt));
    ASSERT_TRUE(write_note(root(), label, "second", std::nullopt));
  }
  EXPECT_EQ(backup(backup_name("a/b.md")), "first of a/b.md");
  EXPECT_EQ(backup(backup_name("a_b.md")), "first of a_b.md");
}

TEST_F(NoteTest, LongCjkNameSavesAgainAndAgain) {
  std::string name = long_cjk_name(".md");
  for (const char* text : {"one", "two", "three"}) {
    auto written = write_note(root(), "dir/" + name, text, std::nullopt);
    ASSERT_TRUE(written) << written.error();
  }
  EXPECT_EQ(read_file(root() / "dir" / name), "three");
  // The third save moved "two" into the backup, replacing "one".
  EXPECT_EQ(read_file(root() / ".plumea/backups" / backup_name("dir/" + name)), "two");
  EXPECT_EQ(entry_count(root() / "dir"), 1u);
  // A single entry shows that the shortened name was the same at each save and that no temporary
  // file stayed behind.
  EXPECT_EQ(entry_count(root() / ".plumea/backups"), 1u);
}

}  // namespace
}  // namespace plumea_lib::workspace
