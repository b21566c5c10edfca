// Saves and folder operations while another process changes the folder under them.
// Each test runs for a bounded number of rounds; a fault shows as a count above zero.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "seen_file.hpp"
#include "temp_workspace.hpp"
#include "workspace/data_files.hpp"
#include "workspace/dirs.hpp"
#include "workspace/files.hpp"
#include "workspace/names.hpp"
#include "workspace/sys.hpp"

namespace plumea_lib::workspace {
namespace {

using plumea_test::read_file;
using plumea_test::TempDir;
using plumea_test::write_file;

std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

// W/race flips between a real folder and a link to a folder outside, atomically,
// while the saves run; nothing may ever be written outside.
TEST(LinkSwapRaceTest, NoteWritesAndFolderActionsNeverLandOutside) {
  TempDir root;
  TempDir outside;
  write_file(outside / "victim.md", "outside");
  fs::create_directories(root / "race");
  fs::create_directory_symlink(outside.path(), root / "spare");
  const auto outside_before = names_in(outside.path());

  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    while (!stop.load()) {
      ::renameat2(AT_FDCWD, (root / "race").c_str(), AT_FDCWD, (root / "spare").c_str(), RENAME_EXCHANGE);
    }
  });
  int written = 0;
  for (int i = 0; i < 1500; ++i) {
    std::string name = "race/n" + std::to_string(i % 7) + ".md";
    if (write_note(root.path(), name, "inside " + std::to_string(i), std::nullopt)) ++written;
    (void)write_note(root.path(), "race/victim.md", "overwritten", std::nullopt);
    (void)workspace::create_directory(root.path(), "race/made" + std::to_string(i));
    (void)rename_entry(root.path(), "race/n1.md", "renamed.md");
    (void)delete_entry(root.path(), "race/victim.md");
  }
  stop = true;
  swapper.join();

  EXPECT_EQ(names_in(outside.path()), outside_before);
  EXPECT_EQ(read_file(outside / "victim.md"), "outside");
  EXPECT_GT(written, 0);  // the race ran with the folder in place some of the time
  // A save that failed because the folder's path led elsewhere by then still removed
  // its temporary file from the folder it made it in.
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(root.path())) {
    if (is_temporary_name(entry.path().filename().native())) left.push_back(entry.path().native());
  }
  EXPECT_TRUE(left.empty()) << left.size() << " temporary files left, the first " << left.front();
}

// Another device's sync replaces the note again and again (a new file renamed over
// it) while Plumea saves with the revisions it read. The sync only replaces Plumea's
// own text, so it never overwrites one of its own versions. Every outside version
// must then be kept: still the note, in a conflict copy, or replaced by a save that
// had read exactly that version.
std::string outside_text(int i) {
  // Each of its own length, so no two outside versions share a revision.
  return "outside " + std::to_string(i) + " " + std::string(static_cast<std::size_t>(i), '.');
}

TEST(ReplacementRaceTest, EverySaveConflictsOrKeepsWhatItReplaced) {
  constexpr int rounds = 300;
  TempDir root;
  write_file(root / "n.md", "mine start");
  std::atomic<int> outside_versions{0};
  std::thread sync([&] {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int i = 0; i < rounds && std::chrono::steady_clock::now() < deadline;) {
      if (!read_file(root / "n.md").starts_with("mine")) continue;
      write_file(root / ".incoming", outside_text(i));
      fs::rename(root / ".incoming", root / "n.md");
      outside_versions = ++i;
    }
    outside_versions = rounds;  // ends the saver too
  });

  std::set<std::string> acknowledged;
  int saves = 0;
  int conflicts = 0;
  while (outside_versions.load() < rounds) {
    auto seen = plumea_test::read_as_the_page(root / "n.md");
    if (!seen) continue;
    auto saved = write_note(root.path(), "n.md", "mine " + std::to_string(saves), seen->revision);
    if (saved) {
      ++saves;
      acknowledged.insert(seen->text);
    } else {
      ASSERT_NE(saved.error().find("changed outside Plumea"), std::string::npos) << saved.error();
      ++conflicts;
    }
  }
  sync.join();

  std::set<std::string> kept;
  for (const auto& entry : fs::directory_iterator(root.path())) {
    if (entry.is_regular_file()) kept.insert(read_file(entry.path()));
  }
  int made = 0;
  std::vector<int> lost;
  for (int i = 0; i < rounds; ++i) {
    std::string text = outside_text(i);
    if (!kept.count(text) && !acknowledged.count(text)) lost.push_back(i);
    ++made;
  }
  EXPECT_TRUE(lost.empty()) << lost.size() << " of " << made << " outside versions lost, the first: " << lost.front()
                            << " (" << saves << " saves, " << conflicts << " conflicts)";
  EXPECT_GT(saves, 0);
}

// The same sync against the page's data files: each write expects the revision its
// read came with, as the page's merge loop does. A write either is refused with
// nothing written or keeps what it caught in place of the file it read.
TEST(ReplacementRaceTest, EveryDataFileWriteIsRefusedOrKeepsWhatItReplaced) {
  constexpr int rounds = 300;
  constexpr const char* file = ".plumea/todos.json";
  TempDir root;
  write_file(root / file, "mine start");
  std::atomic<int> outside_versions{0};
  std::thread sync([&] {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int i = 0; i < rounds && std::chrono::steady_clock::now() < deadline;) {
      if (!read_file(root / file).starts_with("mine")) continue;
      write_file(root / ".plumea/.incoming", outside_text(i));
      fs::rename(root / ".plumea/.incoming", root / file);
      outside_versions = ++i;
    }
    outside_versions = rounds;
  });

  std::set<std::string> merged;  // outside versions a write had read, so took over
  int writes = 0;
  int refusals = 0;
  auto anywhere = [](const fs::path&) { return true; };
  while (outside_versions.load() < rounds) {
    auto read = read_data_file(root.path(), file, anywhere);
    ASSERT_TRUE(read) << read.error();
    if (!*read) continue;
    auto written = write_data_file(root.path(), file, "mine " + std::to_string(writes), (*read)->revision,
                                   [](const fs::path&) { return true; });
    if (written) {
      ++writes;
      merged.insert((*read)->text);
    } else {
      ASSERT_NE(written.error().find("changed outside Plumea"), std::string::npos) << written.error();
      ++refusals;
    }
  }
  sync.join();

  std::set<std::string> kept;
  for (const auto& entry : fs::directory_iterator(root / ".plumea")) {
    if (entry.is_regular_file()) kept.insert(read_file(entry.path()));
  }
  std::vector<int> lost;
  for (int i = 0; i < rounds; ++i) {
    std::string text = outside_text(i);
    if (!kept.count(text) && !merged.count(text)) lost.push_back(i);
  }
  EXPECT_TRUE(lost.empty()) << lost.size() << " of " << rounds << " outside versions lost, the first: "
                            << lost.front() << " (" << writes << " writes, " << refusals << " refusals)";
  EXPECT_GT(writes, 0);
}

}  // namespace
}  // namespace plumea_lib::workspace
