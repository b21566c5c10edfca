/*
 * Pins the format that carries many note bodies in one string: a JSON header line with revision
 * and byte count, followed by exactly that many raw bytes, or an error header alone for a note
 * that failed. Hand-built outcomes fix the format first. read_framed_bodies is then compared with
 * frame_note_bodies over read_notes, so the two routes must stay byte for byte the same.
 */
#include "workspace/note_bodies.hpp"

#include <gtest/gtest.h>

#include "temp_workspace.hpp"

namespace plumea_lib::workspace {
namespace {

NoteReadOutcome note(std::string text, std::string revision, bool lossy = false) {
  NoteRead read;
  read.text = std::move(text);
  read.revision = std::move(revision);
  read.lossy = lossy;
  return read;
}

TEST(NoteBodyFrames, EachNoteIsAHeaderLineAndExactlyItsBytes) {
  const std::vector<NoteReadOutcome> outcomes = {
      note("caf\xC3\xA9\n{\"bytes\":9}\n", "r1"),
      note("", "r2"),
      fail(std::string("Unable to read /w/a\nb.md: No such file or directory")),
      note("\xEF\xBF\xBD", "r3", true),
  };
  // Nothing but the count separates frames: the first body is 6 bytes for the accented line plus
  // 12 for the line that looks like a header, hence 18. The newline inside the error is escaped,
  // which keeps that header on one line.
  EXPECT_EQ(frame_note_bodies(outcomes),
            "{\"revision\":\"r1\",\"bytes\":18}\ncaf\xC3\xA9\n{\"bytes\":9}\n"
            "{\"revision\":\"r2\",\"bytes\":0}\n"
            "{\"error\":\"Unable to read /w/a\\nb.md: No such file or directory\"}\n"
            "{\"revision\":\"r3\",\"bytes\":3,\"lossy\":true}\n\xEF\xBF\xBD");
}

TEST(NoteBodyFrames, NoNotesAreNoBytes) { EXPECT_EQ(frame_note_bodies({}), ""); }

TEST(NoteBodyFrames, AnIllFormedFailureTextStaysOneHeaderLine) {
  const std::string framed = frame_note_bodies({fail(std::string("Unable to read \xFF.md: x"))});
  EXPECT_EQ(framed, "{\"error\":\"Unable to read \xEF\xBF\xBD.md: x\"}\n");
}

TEST(NoteBodyFrames, ReadFramesAreTheBatchReadsFrames) {
  plumea_test::TempDir root;
  plumea_test::write_file(root / "a.md", "---\ntitle: a\n---\nbody\n");
  // The explicit length of 5 keeps the trailing NUL, which a plain literal would drop.
  plumea_test::write_file(root / "b.md", std::string("caf\xE9\0", 5));
  plumea_test::write_file(root / "Sub/c.md", "");
  const std::vector<std::string> labels = {"a.md", "missing.md", "b.md", "../x.md", "Sub/c.md", "Sub"};
  const ScopeCheck all = [](const fs::path&) { return true; };
  EXPECT_EQ(read_framed_bodies(root.path(), labels, all), frame_note_bodies(read_notes(root.path(), labels, all)));
  // With the root gone, every note carries its failure.
  const fs::path gone = root / "gone";
  EXPECT_EQ(read_framed_bodies(gone, labels, all), frame_note_bodies(read_notes(gone, labels, all)));
}

}  // namespace
}  // namespace plumea_lib::workspace
