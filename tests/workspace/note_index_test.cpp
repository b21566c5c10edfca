/*
 * Holds index_notes to the answers of scan_notes and read_notes, which serve as the reference for
 * the same folder. expect_index_as_scan_and_read runs both routes and compares folders, files,
 * unreadable entries and then each note's revision, size, flags and head. The fixture tests feed
 * it awkward files, a restrictive scope, a missing root and a seeded random corpus. The last two
 * tests build a NoteIndex by hand and check the JSON that to_json_text makes of it.
 */
#include "workspace/note_index.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "temp_workspace.hpp"
#include "workspace/note_head.hpp"
#include "workspace/sys.hpp"

namespace plumea_lib::workspace {
namespace {

using plumea_test::TempDir;
using plumea_test::write_file;

const ScopeCheck allow_all = [](const fs::path&) { return true; };

// The index must tell each note what the scan and the batch read tell it today.
void expect_index_as_scan_and_read(const fs::path& root, const ScopeCheck& allowed, unsigned threads) {
  // The tree must not change between this call and the reads below, since the two routes walk it
  // separately.
  auto index = index_notes(root, allowed, threads);
  auto scan = scan_notes(root, allowed);
  // A fatal assertion leaves this helper but not the test that called it, so a caller's later
  // checks still run.
  ASSERT_EQ(index.has_value(), scan.has_value());
  if (!scan) {
    EXPECT_EQ(index.error(), scan.error());
    return;
  }
  EXPECT_EQ(index->scan.folders, scan->folders);
  EXPECT_EQ(index->scan.files, scan->files);
  EXPECT_EQ(index->scan.truncated, scan->truncated);
  ASSERT_EQ(index->scan.unreadable.size(), scan->unreadable.size());
  for (std::size_t i = 0; i < scan->unreadable.size(); ++i) {
    EXPECT_EQ(index->scan.unreadable[i].label, scan->unreadable[i].label);
    EXPECT_EQ(index->scan.unreadable[i].error, scan->unreadable[i].error);
  }
  // Reading by the scan's own file list makes reads[i], files[i] and notes[i] speak of the same
  // note, so the order of the index is checked as well.
  const auto reads = read_notes(root, scan->files, allowed);
  ASSERT_EQ(index->notes.size(), reads.size());
  for (std::size_t i = 0; i < reads.size(); ++i) {
    SCOPED_TRACE(scan->files[i]);
    const auto& note = index->notes[i];
    ASSERT_EQ(note.has_value(), reads[i].has_value()) << (note ? "" : note.error());
    if (!reads[i]) {
      EXPECT_EQ(note.error(), reads[i].error());
      // A note that failed in both routes has no summary to compare, only its message.
      continue;
    }
    EXPECT_EQ(note->revision, reads[i]->revision);
    EXPECT_EQ(note->lossy, reads[i]->lossy);
    // The size is that of the file on disk, not of the returned text, which can be longer once
    // ill-formed bytes have been replaced.
    EXPECT_EQ(note->size, fs::file_size(root / scan->files[i]));
    // The expected head is cut from the text after replacement, so the index has to apply its
    // limits to the repaired text and not to the raw bytes.
    const auto head = note_head(reads[i]->text);
    EXPECT_EQ(note->head, head.head);
    EXPECT_EQ(note->complete, head.complete);
  }
}

class NoteIndexTest : public ::testing::Test {
 protected:
  fs::path root() const { return temp.path(); }
  TempDir temp;
  TempDir outside;
};

// Extends an empty file to the given size without writing its contents, so a file over the size
// limit costs next to no time or disk space. Returns false if the system refuses the size.
bool make_sparse(const fs::path& path, std::uint64_t size) {
  fs::create_directories(path.parent_path());
  write_file(path, "");
  return ::truncate(path.c_str(), static_cast<off_t>(size)) == 0;
}

TEST_F(NoteIndexTest, EveryNoteAnswersAsTheScanAndTheBatchRead) {
  write_file(root() / "plan.md", "---\ntags: [a]\n---\nbody\n");
  write_file(root() / "crlf.md", "\xEF\xBB\xBF---\r\ntitle: x\r\n---\r\nbody\r\n");
  write_file(root() / "Projects/deep/idea.markdown", "idea");
  write_file(root() / "notes.txt", "not a note");
  write_file(root() / "latin1.md", std::string("caf\xE9 \xFF\xFE end"));
  // The length argument keeps both NULs. The text is valid UTF-8, yet the note is expected to be
  // lossy further down.
  write_file(root() / "nuls.md", std::string("a\0b\0", 4));
  write_file(root() / "empty.md", "");
  write_file(root() / ".dot.md", "hidden");
  write_file(root() / "Work/.draft.md", "hidden too");
  fs::create_directories(root() / "folder.md");
  write_file(outside / "secret.md", "outside");
  fs::create_symlink("Projects/deep/idea.markdown", root() / "inside-link.md");
  fs::create_symlink(outside / "secret.md", root() / "outside-link.md");
  fs::create_symlink(outside.path(), root() / "Elsewhere");
  fs::create_symlink("Projects", root() / "ProjectsLink");
  // Opening a FIFO for reading normally blocks until a writer appears, so an index that opened
  // this entry like a regular file could hang the test.
  ASSERT_EQ(::mkfifo((root() / "pipe.md").c_str(), 0600), 0);
  ASSERT_TRUE(make_sparse(root() / "Big/huge.md", sys::max_file_bytes + 1));
  fs::path deep = root();
  // Each level holds a note, and the chain runs two levels past max_scan_depth, so the cut made by
  // the walk shows up in the files compared and in the truncated flag.
  for (int level = 1; level <= max_scan_depth + 2; ++level) {
    deep /= fmt::format("d{}", level);
    write_file(deep / "n.md", fmt::format("level {}", level));
  }
  // One thread and several must give the same result in the same order.
  for (unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    expect_index_as_scan_and_read(root(), allow_all, threads);
  }

  auto index = index_notes(root(), allow_all, 4);
  ASSERT_TRUE(index);
  EXPECT_TRUE(index->scan.truncated);
  auto find = [&](const std::string& label) -> const Result<NoteSummary>& {
    for (std::size_t i = 0; i < index->scan.files.size(); ++i) {
      if (index->scan.files[i] == label) return index->notes[i];
    }
    ADD_FAILURE() << label << " is not indexed";
    // Static because the lambda returns a reference, which has to stay valid after the call.
    static const Result<NoteSummary> none = fail(std::string("none"));
    return none;
  };
  EXPECT_EQ(find("plan.md")->head, "---\ntags: [a]\n---\n");
  // Each ill-formed byte becomes its own three-byte U+FFFD, so the 11 bytes on disk give a head of
  // 17 bytes while the size stays 11.
  EXPECT_EQ(find("latin1.md")->head, "caf\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD end");
  EXPECT_TRUE(find("latin1.md")->lossy);
  EXPECT_EQ(find("latin1.md")->size, 11u);
  EXPECT_TRUE(find("nuls.md")->lossy);
  EXPECT_TRUE(find("empty.md")->complete);
  EXPECT_EQ(find("Big/huge.md").error(), sys::too_large_message(root() / "Big/huge.md", sys::max_file_bytes + 1));
}

TEST_F(NoteIndexTest, TheScopeRefusesNotesAndFoldersAsBefore) {
  write_file(root() / "open.md", "a");
  write_file(root() / "Private/closed.md", "b");
  write_file(root() / "Shared/refused.md", "c");
  write_file(root() / "Shared/kept.md", "d");
  const fs::path refused = root() / "Shared/refused.md";
  const fs::path private_folder = root() / "Private";
  // Compares whole paths, so Private/closed.md itself would pass; it is the folder that gets
  // refused. The lambda captures by reference, so both paths must outlive it.
  ScopeCheck allowed = [&](const fs::path& path) { return path != refused && path != private_folder; };
  expect_index_as_scan_and_read(root(), allowed, 4);
  auto index = index_notes(root(), allowed, 4);
  ASSERT_TRUE(index);
  // A refused folder is reported as unreadable, whereas the refused note in Shared adds no entry
  // here.
  ASSERT_EQ(index->scan.unreadable.size(), 1u);
  EXPECT_EQ(index->scan.unreadable[0].label, "Private");
}

TEST_F(NoteIndexTest, AMissingRootFailsAsTheScanDoes) { expect_index_as_scan_and_read(root() / "gone", allow_all, 4); }

// Many notes of random shapes over several threads: the same outcome as one by one, in
// the walk's order.
TEST_F(NoteIndexTest, ASeededCorpusIndexesAsItReads) {
  // A fixed seed makes mt19937 yield the same corpus on every run, so a failure can be repeated.
  std::mt19937 random(31);
  // The pieces are line endings, block markers, a byte order mark and ill-formed bytes, joined at
  // random to form odd heads. The NUL is built by count because the literal would give an empty
  // string.
  const std::string pieces[] = {
      "---\n", "title: x\n",          "...\n", "\r\n", "\r", "\xEF\xBB\xBF", "\xC3\xA9", "\xFF", std::string(1, '\0'),
      "text ", std::string(3000, 'z')};
  for (int n = 0; n < 400; ++n) {
    std::string text;
    // Between 0 and 11 pieces, so some notes can be empty and others tens of thousands of bytes
    // long.
    const int count = static_cast<int>(random() % 12);
    for (int p = 0; p < count; ++p) text += pieces[random() % std::size(pieces)];
    // Spreads the notes over 17 folders: note 20 goes to f3/note-20.md.
    write_file(root() / fmt::format("f{}/note-{}.md", n % 17, n), text);
  }
  expect_index_as_scan_and_read(root(), allow_all, 4);
}

TEST(NoteIndexJson, TheReplyCarriesWhatTheListNeeds) {
  NoteIndex index;
  index.scan.folders = {"A"};
  // Files and notes are parallel lists: the path in each reply entry comes from files, the rest
  // from the note at the same position.
  index.scan.files = {"A/a.md", "b.md"};
  index.scan.unreadable = {{"C", "Unable to read C: Permission denied"}};
  index.notes.push_back(NoteSummary{"r1", 12, true, "---\n", false});
  index.notes.push_back(fail(std::string("b.md is a folder.")));
  EXPECT_EQ(
      to_json_text(index),
      R"({"folders":["A"],"truncated":false,"unreadable":[{"path":"C","error":"Unable to read C: Permission denied"}],)"
      R"("notes":[{"path":"A/a.md","revision":"r1","size":12,"lossy":true,"head":"---\n"},)"
      R"({"path":"b.md","error":"b.md is a folder."}]})");
  // With the flags turned round, the reply shows that lossy and complete appear only when true and
  // that an empty unreadable list is left out, while truncated is written either way.
  index.notes[0]->lossy = false;
  index.notes[0]->complete = true;
  index.scan.truncated = true;
  index.scan.unreadable.clear();
  EXPECT_EQ(Json::parse(to_json_text(index)).dump(),
            R"({"folders":["A"],"truncated":true,"notes":[{"path":"A/a.md","revision":"r1","size":12,"head":"---\n",)"
            R"("complete":true},{"path":"b.md","error":"b.md is a folder."}]})");
}

// Every text the reply carries comes back as it went in, whatever it holds.
TEST(NoteIndexJson, TextsComeBackAsTheyWent) {
  std::string every_control;
  // Starts at 0, so the string also holds a NUL; JSON requires every one of these 32 characters to
  // be escaped.
  for (int c = 0; c < 0x20; ++c) every_control += static_cast<char>(c);
  const std::string texts[] = {"",
                               "plain",
                               "quote \" and backslash \\",
                               "\r\n\t",
                               every_control + "\x7F",
                               "caf\xC3\xA9 \xF0\x9F\x98\x80 \xE2\x80\xA8",
                               "\xEF\xBB\xBF---\n"};
  NoteIndex index;
  for (const auto& text : texts) {
    index.scan.folders.push_back(text);
    index.scan.files.push_back(text);
    index.notes.push_back(NoteSummary{text, 0, false, text, false});
  }
  index.scan.files.push_back("error \x01");
  // Unlike the texts above, this message is not valid UTF-8, so it comes back with U+FFFD in place
  // of the bad byte.
  index.notes.push_back(fail(std::string("Unable to read \"\xFF\": gone")));
  const Json parsed = Json::parse(to_json_text(index));
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(parsed["folders"][i], texts[i]);
    EXPECT_EQ(parsed["notes"][i]["path"], texts[i]);
    EXPECT_EQ(parsed["notes"][i]["revision"], texts[i]);
    EXPECT_EQ(parsed["notes"][i]["head"], texts[i]);
  }
  EXPECT_EQ(parsed["notes"][std::size(texts)]["path"], "error \x01");
  EXPECT_EQ(parsed["notes"][std::size(texts)]["error"], "Unable to read \"\xEF\xBF\xBD\": gone");
}

}  // namespace
}  // namespace plumea_lib::workspace
