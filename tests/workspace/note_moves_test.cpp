#include "workspace/note_moves.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "seen_file.hpp"
#include "temp_workspace.hpp"
#include "workspace/checked_write.hpp"
#include "workspace/sys.hpp"

namespace plumea_lib::workspace {
namespace {

using plumea_test::entry_count;
using plumea_test::read_file;
using plumea_test::TempDir;
using plumea_test::write_file;

class NoteMoveTest : public ::testing::Test {
 protected:
  fs::path root() const { return temp.path(); }
  std::string revision(const std::string& rel) const { return revision_of(root() / rel).value(); }
  TempDir temp;
};

TEST_F(NoteMoveTest, MovesTheNoteItSawIntoNewFoldersKeepingItsRevision) {
  write_file(root() / "Projects/plan.md", "plan");
  auto seen = revision("Projects/plan.md");
  auto moved = move_note(root(), "Projects/plan.md", "Work/2026/Plan for Q3.md", seen);
  ASSERT_TRUE(moved) << moved.error();
  EXPECT_EQ(moved->path, "Work/2026/Plan for Q3.md");
  EXPECT_EQ(moved->revision, seen);  // the same file, only renamed
  EXPECT_EQ(read_file(root() / "Work/2026/Plan for Q3.md"), "plan");
  EXPECT_FALSE(fs::exists(root() / "Projects/plan.md"));
}

struct MoveRefusal {
  const char* name;
  const char* to;
  const char* expected;  // "seen", "stale", "gone", or "none"
  const char* message;
};

void PrintTo(const MoveRefusal& c, std::ostream* os) { *os << c.name; }

class MoveRefusalTest : public NoteMoveTest, public ::testing::WithParamInterface<MoveRefusal> {};

// Every refusal leaves both files as they were.
TEST_P(MoveRefusalTest, MovesNothing) {
  write_file(root() / "a.md", "mine");
  write_file(root() / "taken.md", "other note");
  const std::string seen = revision("a.md");
  const std::string kind = GetParam().expected;
  std::optional<std::string> expected = seen;
  if (kind == "stale") {
    write_file(root() / "a.md", "edited on another device");
  } else if (kind == "none") {
    expected = std::nullopt;
  }
  const std::string before = read_file(root() / "a.md");
  auto moved = move_note(root(), "a.md", GetParam().to, expected);
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error(), GetParam().message);
  EXPECT_EQ(read_file(root() / "a.md"), before);
  EXPECT_EQ(read_file(root() / "taken.md"), "other note");
  EXPECT_EQ(entry_count(root()), 2u);
}

const MoveRefusal move_refusals[] = {
    {"StaleRevision", "b.md", "stale", "a.md changed outside Plumea since it was opened."},
    {"TargetTaken", "taken.md", "seen", "taken.md already exists."},
    {"TargetTakenWithoutCheck", "taken.md", "none", "taken.md already exists."},
    {"NotMarkdown", "b.txt", "seen", "Plumea only writes Markdown files."},
    {"IntoTheSidecar", ".plumea/b.md", "seen", ".plumea holds Plumea's own files and cannot be changed here."},
};

INSTANTIATE_TEST_SUITE_P(Table, MoveRefusalTest, ::testing::ValuesIn(move_refusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NoteMoveTest, NoteRemovedSinceIsRefused) {
  write_file(root() / "a.md", "mine");
  auto seen = revision("a.md");
  fs::remove(root() / "a.md");
  auto moved = move_note(root(), "a.md", "b.md", seen);
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error(), "a.md was removed outside Plumea since it was opened.");
  EXPECT_EQ(entry_count(root()), 0u);
}

TEST_F(NoteMoveTest, DeletesOnlyTheVersionItSaw) {
  write_file(root() / "a.md", "mine");
  auto seen = revision("a.md");
  write_file(root() / ".incoming", "from the other device");
  fs::rename(root() / ".incoming", root() / "a.md");
  auto refused = delete_note(root(), "a.md", seen);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "a.md changed outside Plumea since it was opened.");
  EXPECT_EQ(read_file(root() / "a.md"), "from the other device");
  EXPECT_EQ(entry_count(root()), 1u);

  ASSERT_TRUE(delete_note(root(), "a.md", revision("a.md")));
  EXPECT_EQ(entry_count(root()), 0u);
  EXPECT_TRUE(delete_note(root(), "a.md", seen)) << "a note already gone is no failure";
  EXPECT_TRUE(delete_note(root(), "gone/a.md", std::nullopt));
}

TEST_F(NoteMoveTest, DeleteRefusesFoldersAndOtherFiles) {
  fs::create_directories(root() / "folder.md");
  write_file(root() / "keep.txt", "x");
  EXPECT_EQ(delete_note(root(), "folder.md", std::nullopt).error(), (root() / "folder.md").string() + " is a folder.");
  EXPECT_EQ(delete_note(root(), "keep.txt", std::nullopt).error(), "Plumea only writes Markdown files.");
  EXPECT_TRUE(fs::is_directory(root() / "folder.md"));
  EXPECT_TRUE(fs::exists(root() / "keep.txt"));
}

std::string outside_text(int i) { return "outside " + std::to_string(i) + " " + std::string(i % 97, '.'); }

// A sync engine that keeps renaming new versions over n.md, each time keeping a link to
// the version it replaces in history/ (as a versioned sync does), so only Plumea could
// ever lose one. Runs for `rounds` versions or 20 s.
class VersionedSync {
 public:
  VersionedSync(const fs::path& root, int rounds) : m_root(root) {
    fs::create_directories(root / "history");
    m_thread = std::thread([this, rounds] {
      auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      for (int i = 0; i < rounds && std::chrono::steady_clock::now() < deadline; ++i) {
        write_file(m_root / ".incoming", outside_text(i));
        (void)::link((m_root / "n.md").c_str(), (m_root / "history" / std::to_string(i)).c_str());
        fs::rename(m_root / ".incoming", m_root / "n.md");
      }
      m_done = true;
    });
  }
  ~VersionedSync() { m_thread.join(); }

  bool done() const { return m_done; }

 private:
  fs::path m_root;
  std::atomic<bool> m_done{false};
  std::thread m_thread;
};

// A sync engine keeps replacing the note (keeping a link to each version it replaces,
// as a versioned sync does) while Plumea deletes it with the revision it read. A
// delete may only ever remove the version it read: every other version stays somewhere.
TEST(NoteMoveRaceTest, DeleteNeverRemovesAVersionItDidNotRead) {
  constexpr int rounds = 1000;
  TempDir root;
  std::set<std::string> deleted;
  int refusals = 0;
  {
    VersionedSync sync(root.path(), rounds);
    while (!sync.done()) {
      auto seen = plumea_test::read_as_the_page(root / "n.md");
      if (!seen) continue;
      auto removed = delete_note(root.path(), "n.md", seen->revision);
      if (removed) {
        deleted.insert(seen->text);
      } else {
        ASSERT_NE(removed.error().find("changed outside Plumea"), std::string::npos) << removed.error();
        ++refusals;
      }
    }
  }

  std::set<std::string> kept;
  for (const auto& entry : fs::recursive_directory_iterator(root.path())) {
    if (entry.is_regular_file()) kept.insert(read_file(entry.path()));
  }
  std::vector<int> lost;
  for (int i = 0; i < rounds; ++i) {
    if (!kept.count(outside_text(i)) && !deleted.count(outside_text(i))) lost.push_back(i);
  }
  EXPECT_TRUE(lost.empty()) << lost.size() << " versions removed unseen, the first: " << lost.front() << " ("
                            << deleted.size() << " deletes, " << refusals << " refusals)";
}

// The same sync while Plumea moves the note away with the revision it read: what
// arrives at the new name is always the version it read, and nothing is lost.
TEST(NoteMoveRaceTest, MoveOnlyEverMovesTheVersionItRead) {
  constexpr int rounds = 3000;
  TempDir root;
  std::map<std::string, std::string> read_before_move;  // label moved to -> the text read
  int refusals = 0;
  // A refused move whose outside version could not go back (yet another version already
  // stood at the old name) leaves it at the new name, and says so.
  std::size_t left_at_new_name = 0;
  {
    VersionedSync sync(root.path(), rounds);
    for (int k = 0; !sync.done(); ++k) {
      auto seen = plumea_test::read_as_the_page(root / "n.md");
      if (!seen) continue;
      const std::string to = "moved/" + std::to_string(k) + ".md";
      auto moved = move_note(root.path(), "n.md", to, seen->revision);
      if (moved) {
        read_before_move[to] = seen->text;
      } else {
        ASSERT_NE(moved.error().find("changed outside Plumea"), std::string::npos) << moved.error();
        if (moved.error().find("The version from outside was moved to " + to + ".") != std::string::npos)
          ++left_at_new_name;
        ++refusals;
      }
    }
  }

  int foreign = 0;
  for (const auto& [label, text] : read_before_move) {
    if (read_file(root / label) != text) ++foreign;
  }
  EXPECT_EQ(foreign, 0) << "moves that took a version they had not read (" << read_before_move.size()
                        << " moves, " << refusals << " refusals)";
  if (fs::exists(root / "moved")) {
    EXPECT_EQ(entry_count(root / "moved"), read_before_move.size() + left_at_new_name)
        << "a refused move left a file behind without saying so";
  }
}

}  // namespace
}  // namespace plumea_lib::workspace
