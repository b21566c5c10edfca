/*
 * Checks reading notes in batches, scanning a workspace for notes, and the JSON made from both.
 * Batch reads are compared with a slower reference built here from separate calls, so that texts,
 * revisions and error messages stay the same for the page. The scans run over real folder trees,
 * with a scope callback that can refuse a path or change the disk in the middle of the walk.
 * Problems with one note or subfolder are expected to stay with that entry, while a problem with
 * the root affects the whole result.
 */
#include "workspace/note_batch.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "temp_workspace.hpp"
#include "workspace/files.hpp"
#include "workspace/guard.hpp"
#include "workspace/sys.hpp"
#include "workspace/text.hpp"

namespace plumea_lib::workspace {
namespace {

using plumea_test::TempDir;
using plumea_test::write_file;

// Leaves the decision to the guard and the file system, so tests using it see no refusals by
// scope.
const ScopeCheck allow_all = [](const fs::path&) { return true; };

// What the page got before batching: the note's revision from the guard, then the
// text through the shell's scoped read of the joined path.
Result<NoteRead> read_as_single_calls(const fs::path& root, const std::string& label, const ScopeCheck& allowed) {
  // Asked first, so an error from the guard takes precedence over a refusal by scope or a failed
  // read.
  auto revision = note_revision(root, label);
  if (!revision) return fail(revision.error());
  fs::path given = root / label;
  // The scope judges the place a link leads to. If that cannot be found out, as with a dangling
  // link, the path as given is judged instead. Messages name the given path in both cases.
  auto judged = sys::canonicalize(given);
  if (!allowed(judged ? *judged : given)) return fail(fmt::format("forbidden path: {}", display(given)));
  auto bytes = sys::read_file(given);
  if (!bytes) return fail(fmt::format("Unable to read {}: {}", display(given), sys::error_text(bytes.error())));
  NoteRead read;
  // A note without a revision is given an empty one here and is not treated as an error at this
  // point.
  read.revision = revision->value_or("");
  // The call also sets read.lossy, which tells whether the text differs from a faithful reading of
  // the bytes.
  read.text = lossy_utf8(*bytes, read.lossy);
  return read;
}

// The second folder lies apart from the root, so links into it really do leave the workspace.
class NoteBatchTest : public ::testing::Test {
 protected:
  fs::path root() const { return temp.path(); }
  TempDir temp;
  TempDir outside;
};

TEST_F(NoteBatchTest, EveryNoteAnswersAsTheSingleCallsDid) {
  write_file(root() / "plan.md", "---\ntags: [a]\n---\nbody\n");
  write_file(root() / "Projects/deep/idea.markdown", "idea");
  write_file(root() / "notes.txt", "not a note");
  write_file(root() / "bad.md", std::string("caf\xC3\xA9 \xFF\xFE end"));
  write_file(root() / "empty.md", "");
  // A folder with a note's name: the name alone must not make it readable as a note.
  fs::create_directories(root() / "folder.md");
  write_file(outside / "secret.md", "outside");
  fs::create_symlink("Projects/deep/idea.markdown", root() / "relative-link.md");
  fs::create_symlink(root() / "plan.md", root() / "absolute-link.md");
  fs::create_symlink(outside / "secret.md", root() / "escape.md");
  fs::create_symlink(outside.path(), root() / "Elsewhere");
  fs::create_symlink(root() / "gone.md", root() / "dangling.md");
  fs::create_symlink("plan.md", root() / "to-text.txt");
  // The link is named like a note and its target is not; "notes.txt" is also asked for directly,
  // so both ways to that file are compared.
  fs::create_symlink("notes.txt", root() / "looks-like.md");

  // The checks after the loop use fixed positions: 4 is "bad.md", 11 is "escape.md" and 12 is
  // "Elsewhere/secret.md". New labels belong at the end, or those numbers must change too. The
  // label with a NUL byte needs its length of 7 spelled out, since a C string would end after
  // "nul".
  const std::vector<std::string> labels = {
      "plan.md",          "Projects/deep/idea.markdown", "./Projects//deep/idea.markdown",
      "notes.txt",        "bad.md",                      "empty.md",
      "folder.md",        "missing.md",                  "Missing/deeper.md",
      "relative-link.md", "absolute-link.md",            "escape.md",
      "Elsewhere/secret.md", "dangling.md",              "looks-like.md",
      "../plan.md",       "/etc/passwd",                 std::string("nul\0.md", 7),
      "",                 "plan.md/inside.md",
  };
  auto batch = read_notes(root(), labels, allow_all);
  ASSERT_EQ(batch.size(), labels.size());
  for (std::size_t i = 0; i < labels.size(); ++i) {
    SCOPED_TRACE(labels[i]);
    auto expected = read_as_single_calls(root(), labels[i], allow_all);
    // Success or failure has to match before either side is opened, as reading the value of a
    // failed result is not allowed.
    ASSERT_EQ(batch[i].has_value(), expected.has_value()) << (batch[i] ? "" : batch[i].error());
    if (expected) {
      EXPECT_EQ(batch[i]->text, expected->text);
      EXPECT_EQ(batch[i]->revision, expected->revision);
      EXPECT_EQ(batch[i]->lossy, expected->lossy);
    } else {
      EXPECT_EQ(batch[i].error(), expected.error());
    }
    auto single = read_note(root(), labels[i], allow_all);
    EXPECT_EQ(single.has_value(), batch[i].has_value());
  }
  EXPECT_TRUE(batch[4]->lossy);
  // The two invalid bytes each become one U+FFFD, while the valid two-byte character before them
  // is kept.
  EXPECT_EQ(batch[4]->text, "caf\xC3\xA9 \xEF\xBF\xBD\xEF\xBF\xBD end");
  EXPECT_EQ(batch[11].error(), escapes_root_message);
  EXPECT_EQ(batch[12].error(), escapes_root_message);
}

TEST_F(NoteBatchTest, AFifoNamedLikeANoteFailsWithoutHoldingTheReader) {
  // Opening a FIFO for reading normally waits until someone opens it for writing, and nobody does
  // here. A reader that waited would hang the test, so reaching the note after it is the point.
  ASSERT_EQ(::mkfifo((root() / "pipe.md").c_str(), 0600), 0);
  write_file(root() / "after.md", "after");
  auto batch = read_notes(root(), {"pipe.md", "after.md"}, allow_all);
  EXPECT_EQ(batch[1]->text, "after");
}

TEST_F(NoteBatchTest, TheRevisionIsOfTheBytesRead) {
  write_file(root() / "a.md", "first");
  auto read = read_note(root(), "a.md", allow_all);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->revision, revision_of(root() / "a.md").value());
  // The new text differs in both content and length, so a second read that gave the old revision
  // would be describing bytes it did not read.
  write_file(root() / "a.md", "second, longer");
  EXPECT_NE(read_note(root(), "a.md", allow_all)->revision, read->revision);
}

TEST_F(NoteBatchTest, TheScopeRefusesAsThePagesReadDid) {
  write_file(root() / "open.md", "a");
  write_file(root() / ".hidden.md", "b");
  write_file(root() / "real.md", "c");
  fs::create_symlink("real.md", root() / "link.md");
  const fs::path hidden = root() / ".hidden.md";
  const fs::path real = root() / "real.md";
  // Refuses the target "real.md" but not "link.md", so the link fails only if the scope is asked
  // about the place it leads to.
  ScopeCheck allowed = [&](const fs::path& path) { return path != hidden && path != real; };
  auto batch = read_notes(root(), {"open.md", ".hidden.md", "link.md"}, allowed);
  EXPECT_EQ(batch[0]->text, "a");
  EXPECT_EQ(batch[1].error(), fmt::format("forbidden path: {}", display(hidden)));
  // A link is judged by where it leads, and named as the page gave it.
  EXPECT_EQ(batch[2].error(), fmt::format("forbidden path: {}", display(root() / "link.md")));
}

TEST_F(NoteBatchTest, AMissingRootFailsEveryNoteWithItsMessage) {
  const fs::path gone = root() / "gone";
  // The root's error is repeated for each label, so the result still has one outcome per note
  // asked for. The text is taken from canonical_root, which keeps the two in step.
  auto batch = read_notes(gone, {"a.md", "b.md"}, allow_all);
  auto expected = canonical_root(gone).error();
  ASSERT_EQ(batch.size(), 2u);
  EXPECT_EQ(batch[0].error(), expected);
  EXPECT_EQ(batch[1].error(), expected);
}

// Lets the scan tests compare what was found without depending on the order of the walk.
std::set<std::string> as_set(const std::vector<std::string>& list) { return {list.begin(), list.end()}; }

TEST_F(NoteBatchTest, TheScanListsNoteFilesAndPassesOverWhatThePageSkips) {
  // The extension is matched in any letter case, so "B.MD" counts. A folder named "data" is passed
  // over at the top level and listed below "Work", whereas "node_modules" is passed over in both
  // places.
  for (const char* name : {"a.md", "B.MD", "c.Markdown", "d.txt", ".md", "Work/e.md", "Work/data/f.md",
                           "data/skipped.md", ".git/g.md", "node_modules/h.md", "Work/node_modules/i.md",
                           "Work/.cache/j.md"}) {
    write_file(root() / name, "x");
  }
  // A folder without notes is still expected in the list.
  fs::create_directories(root() / "Empty");
  // Links are left out, both to folders and to files, so the notes in "Work" are not listed a
  // second time under "Linked".
  fs::create_symlink(root() / "Work", root() / "Linked");
  fs::create_symlink("a.md", root() / "link.md");
  auto scan = scan_notes(root(), allow_all);
  ASSERT_TRUE(scan) << scan.error();
  EXPECT_EQ(as_set(scan->files), (std::set<std::string>{"a.md", "B.MD", "c.Markdown", "Work/e.md",
                                                        "Work/data/f.md"}));
  EXPECT_EQ(as_set(scan->folders), (std::set<std::string>{"Empty", "Work", "Work/data"}));
  EXPECT_FALSE(scan->truncated);
}

// One rule for names with a leading dot, as the page's scope and its own listing have
// it: no such file is a note, so the scan never lists one that every read then refuses.
TEST_F(NoteBatchTest, NamesWithALeadingDotAreNoNotes) {
  for (const char* name : {".dotnote.md", "..md", ".md", "Work/.hidden.markdown", "Work/shown.md", "a.b.md"}) {
    write_file(root() / name, "x");
  }
  auto scan = scan_notes(root(), allow_all);
  ASSERT_TRUE(scan) << scan.error();
  EXPECT_EQ(as_set(scan->files), (std::set<std::string>{"Work/shown.md", "a.b.md"}));
  // Writing follows the same rule as the scan, whether the dot begins the file name or a folder on
  // the way. "..md" is an ordinary name that starts with a dot, not the ".." part.
  for (const char* label : {".dotnote.md", "..md", "Work/.hidden.markdown", ".PLUMEA/z.md", "Work/.drafts/z.md"}) {
    SCOPED_TRACE(label);
    auto written = write_note(root(), label, "new", std::nullopt);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), std::string(label) + " would not be shown among the notes: Plumea passes over names "
                                                    "that begin with a dot.");
  }
  // The refusal comes before any folder is made for the note, and the existing file with the same
  // name keeps its old text.
  EXPECT_FALSE(fs::exists(root() / ".PLUMEA"));
  EXPECT_EQ(plumea_test::read_file(root() / ".dotnote.md"), "x");
}

// Text with NUL bytes is valid UTF-8 but not text: most often UTF-16 or UTF-32 without
// a byte-order mark, which an edit saved as UTF-8 would ruin. It is read as not UTF-8.
struct EncodingCase {
  const char* name;
  std::string bytes;
  bool lossy;
};
void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }

// Takes the temporary folder from the base class and adds the table rows, so a row needs nothing
// but bytes and the expected flag.
class NoteEncodingTest : public NoteBatchTest, public ::testing::WithParamInterface<EncodingCase> {};

TEST_P(NoteEncodingTest, TextThatIsNotUtf8IsMarkedLossy) {
  write_file(root() / "n.md", GetParam().bytes);
  auto single = read_note(root(), "n.md", allow_all);
  ASSERT_TRUE(single) << single.error();
  EXPECT_EQ(single->lossy, GetParam().lossy);
  auto batch = read_notes(root(), {"n.md"}, allow_all);
  ASSERT_TRUE(batch[0]);
  EXPECT_EQ(batch[0]->lossy, GetParam().lossy);
  // In the JSON the flag is shown by the presence of the key: a faithful reading has no "lossy"
  // entry at all.
  EXPECT_EQ(to_json(batch[0]).contains("lossy"), GetParam().lossy);
}

// "hi" and a line break in UTF-16LE are the bytes 68 00 69 00 0A 00. All are below 0x80 and
// therefore valid UTF-8, so it takes the NUL rule to mark them. The lengths are given by hand
// because a C string would stop at the first NUL.
INSTANTIATE_TEST_SUITE_P(
    Table, NoteEncodingTest,
    ::testing::Values(EncodingCase{"utf16le_without_bom", std::string("h\0i\0\n\0", 6), true},
                      EncodingCase{"utf16be_without_bom", std::string("\0h\0i\0\n", 6), true},
                      EncodingCase{"utf32le_without_bom", std::string("h\0\0\0", 4), true},
                      EncodingCase{"a_lone_nul", std::string("plain text\0 and more", 21), true},
                      EncodingCase{"valid_utf8", "caf\xC3\xA9 \xE2\x9C\x93\n", false},
                      EncodingCase{"empty", "", false},
                      EncodingCase{"a_bad_byte", "caf\xFF", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NoteBatchBounds, ABatchOfMoreNotesThanOneReadTakesIsRefusedWhole) {
  EXPECT_TRUE(ensure_batch_fits(0));
  // The limit itself still fits, and so does an empty batch. One over-long request is refused as a
  // whole and not cut down to the first 5000 notes.
  EXPECT_TRUE(ensure_batch_fits(max_notes_per_read));
  auto refused = ensure_batch_fits(1'600'000);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "One read takes at most 5000 notes; 1600000 were asked for.");
}

TEST_F(NoteBatchTest, TheScanStopsBelowTwelveLevels) {
  fs::path deep = root();
  // Builds l1/l2/.../l13 with one note per level. The scan reports the folders and notes of levels
  // 1 to 12, leaves out l13, and sets truncated so that the caller knows the list is not complete.
  for (int level = 1; level <= 13; ++level) {
    deep /= fmt::format("l{}", level);
    write_file(deep / "n.md", "x");
  }
  auto scan = scan_notes(root(), allow_all);
  ASSERT_TRUE(scan);
  EXPECT_TRUE(scan->truncated);
  EXPECT_EQ(scan->folders.size(), 12u);
  EXPECT_EQ(scan->files.size(), 12u);
}

TEST_F(NoteBatchTest, AFolderOutsideTheScopeIsReportedAndTheRestListed) {
  write_file(root() / "Private/a.md", "x");
  write_file(root() / "Public/b.md", "x");
  const fs::path refused = root() / "Private";
  auto scan = scan_notes(root(), [&](const fs::path& path) { return path != refused; });
  ASSERT_TRUE(scan) << scan.error();
  EXPECT_EQ(scan->files, std::vector<std::string>{"Public/b.md"});
  // The refused folder remains among the folders, since its name was learned from its parent. Its
  // contents are missing, and the entry in unreadable says why.
  EXPECT_EQ(as_set(scan->folders), (std::set<std::string>{"Private", "Public"}));
  ASSERT_EQ(scan->unreadable.size(), 1u);
  EXPECT_EQ(scan->unreadable[0].label, "Private");
  EXPECT_EQ(scan->unreadable[0].error, fmt::format("forbidden path: {}", display(refused)));
}

// Without the root there is nothing to list, so this refusal fails the scan instead of becoming an
// entry in unreadable.
TEST_F(NoteBatchTest, ARootThatCannotBeListedStillFailsTheScan) {
  auto scan = scan_notes(root(), [&](const fs::path& path) { return path != root(); });
  ASSERT_FALSE(scan);
  EXPECT_EQ(scan.error(), fmt::format("forbidden path: {}", display(root())));
}

// The scope is asked about each folder just before it is listed: swapping the folder
// there stands for a change on disk while the walk runs (and works as root, where
// permissions would not keep a folder from being listed).
struct MidWalkSwap {
  const char* name;
  std::function<void(const fs::path& folder)> swap;
  const char* error;  // the reported failure's system text; null: the folder is left out
};
void PrintTo(const MidWalkSwap& c, std::ostream* os) { *os << c.name; }

// Adds the swaps to the batch fixture; the swap itself is run from inside the scope callback.
class ScanSwaps : public NoteBatchTest, public ::testing::WithParamInterface<MidWalkSwap> {};

TEST_P(ScanSwaps, OneFolderThatCannotBeListedIsReportedAndTheRestListed) {
  write_file(root() / "a.md", "x");
  write_file(root() / "Before/b.md", "x");
  write_file(root() / "Swapped/inner/c.md", "x");
  write_file(root() / "Swapped/d.md", "x");
  write_file(root() / "Zafter/e.md", "x");
  const fs::path swapped = root() / "Swapped";
  // Keeps the swap to the first question about this folder. A second rename would find the path in
  // a different state, or missing.
  bool done = false;
  auto scan = scan_notes(root(), [&](const fs::path& path) {
    if (path == swapped && !done) {
      done = true;
      // The new name begins with a dot, so the scan passes over it and the notes moved with it do
      // not turn up under another path.
      fs::rename(swapped, root() / ".moved");
      GetParam().swap(swapped);
    }
    // The scope agrees in the end, so what goes wrong afterwards is due to the change on disk.
    return true;
  });
  ASSERT_TRUE(scan) << scan.error();
  EXPECT_EQ(as_set(scan->files), (std::set<std::string>{"a.md", "Before/b.md", "Zafter/e.md"}));
  // A folder that vanished is treated as if it had not been there: it is neither listed nor
  // reported. One replaced by something else stays listed and is reported.
  if (GetParam().error == nullptr) {
    EXPECT_EQ(as_set(scan->folders), (std::set<std::string>{"Before", "Zafter"}));
    EXPECT_TRUE(scan->unreadable.empty());
    return;
  }
  EXPECT_EQ(as_set(scan->folders), (std::set<std::string>{"Before", "Swapped", "Zafter"}));
  ASSERT_EQ(scan->unreadable.size(), 1u);
  EXPECT_EQ(scan->unreadable[0].label, "Swapped");
  EXPECT_EQ(scan->unreadable[0].error, fmt::format("Unable to read {}: {}", display(swapped), GetParam().error));
  EXPECT_EQ(to_json(*scan)["unreadable"],
            (Json::array({Json{{"path", "Swapped"}, {"error", scan->unreadable[0].error}}})));
}

// The link leads to ".moved", which still holds the original notes, so following it would list
// them. The error expected shows that the link is refused instead. "Removed" has nothing to do,
// because the test has already renamed the folder. The error numbers are those of Linux.
INSTANTIATE_TEST_SUITE_P(
    Swaps, ScanSwaps,
    ::testing::Values(
        MidWalkSwap{"ForAFile", [](const fs::path& folder) { write_file(folder, "not a folder"); },
                    "Not a directory (os error 20)"},
        MidWalkSwap{"ForALink",
                    [](const fs::path& folder) {
                      fs::create_directory_symlink(folder.parent_path() / ".moved", folder);
                    },
                    "Too many levels of symbolic links (os error 40)"},
        MidWalkSwap{"Removed", [](const fs::path&) {}, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NoteBatchJsonTest, AScanCarriesUnreadableFoldersOnlyWhenThereAreAny) {
  // The last member is the empty list of unreadable folders, which must leave no key behind. The
  // dump is compared as text, so the order of the keys counts as well.
  NoteScan scan{{"A"}, {"A/n.md"}, false, {}};
  EXPECT_EQ(to_json(scan).dump(), R"({"folders":["A"],"files":["A/n.md"],"truncated":false})");
}

// A success carries text and revision, a failure carries the error alone, so the page can tell
// them apart by their keys. The replacement character is written out as raw UTF-8, not as an
// escape.
TEST(NoteBatchJsonTest, RepliesCarryLossyOnlyWhenSet) {
  NoteRead clean{"text", "1-4-1", false};
  NoteRead lossy{"t\xEF\xBF\xBD", "1-4-1", true};
  EXPECT_EQ(to_json(NoteReadOutcome(clean)).dump(), R"({"text":"text","revision":"1-4-1"})");
  EXPECT_EQ(to_json(NoteReadOutcome(lossy)).dump(), "{\"text\":\"t\xEF\xBF\xBD\",\"revision\":\"1-4-1\",\"lossy\":true}");
  EXPECT_EQ(to_json(NoteReadOutcome(fail("nope"))).dump(), R"({"error":"nope"})");
}

}  // namespace
}  // namespace plumea_lib::workspace
