// The approved root is held by the identity of the folder approval opened: once its
// path leads anywhere else, every command refuses it and nothing outside is touched.

#include <unistd.h>

#include <functional>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "fake_app.hpp"
#include "temp_workspace.hpp"
#include "workspace/commands.hpp"
#include "workspace/note_batch.hpp"

namespace plumea_lib::workspace {
namespace {

using plumea_test::FakeApp;
using plumea_test::TempDir;
using plumea_test::write_file;

// Every entry below a folder with its contents, to show that nothing changed there.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  // Keyed by relative name and sorted, so two snapshots compare equal whatever order the directory
  // was walked in. Comparing contents also reveals an overwrite that leaves the names as they
  // were.
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    std::string name = fs::relative(entry.path(), dir).string();
    // Folders get a fixed marker in place of contents, so an added or removed empty folder still
    // changes the snapshot.
    entries[name] = entry.is_regular_file() ? plumea_test::read_file(entry.path()) : std::string("<folder>");
  }
  return entries;
}

// Fills a folder as the workspace and the planted folder both look: a note, a folder
// with a file to delete, rename or move, and a folder to move into.
void fill(const fs::path& dir) {
  // These names are the ones the operations below use. Since both folders hold them, an operation
  // that followed the swapped path would find what it needs and succeed, and so be caught.
  write_file(dir / "note.md", "# Note\n");
  write_file(dir / "victim/keep.md", "keep me\n");
  fs::create_directories(dir / "dest");
}

// One way for the approved path to stop leading to the approved folder. All of them leave the
// original at the path with ".moved" added, where the test looks for it.
struct Swap {
  const char* name;
  // Takes `ws` away and puts something else at its path; `outside` lies beside it.
  std::function<void(const fs::path& ws, const fs::path& outside)> apply;
};

// One command under test, reduced to success or an error so that commands with different results
// fit in one table.
struct Operation {
  const char* name;
  std::function<Result<void>(FakeApp& app, const ApprovedWorkspace& workspace, const fs::path& ws)> run;
};

// Names the cases in test listings (gtest would print their bytes).
void PrintTo(const Swap& swap, std::ostream* os) { *os << swap.name; }
void PrintTo(const Operation& operation, std::ostream* os) { *os << operation.name; }

// Drops the value of a result and keeps its error, which lets commands that return something be
// stored as an Operation.
template <class T>
Result<void> discard(Result<T> result) {
  if (!result) return fail(std::move(result).error());
  return {};
}

const Swap swaps[] = {
    {"LinkToAFolderOutside",
     [](const fs::path& ws, const fs::path& outside) {
       // The rename has to come first, as the link needs the path to be free. The same holds for
       // the other two swaps.
       fs::rename(ws, fs::path(ws.string() + ".moved"));
       fs::create_directory_symlink(outside, ws);
     }},
    {"LinkToTheMovedFolderItself",
     [](const fs::path& ws, const fs::path&) {
       fs::path moved(ws.string() + ".moved");
       fs::rename(ws, moved);
       // The link leads back to the very folder that was approved, and it is still refused: the
       // path itself has to be that folder, not a link to it.
       fs::create_directory_symlink(moved, ws);
     }},
    {"AnotherFolderInItsPlace",
     [](const fs::path& ws, const fs::path& outside) {
       fs::rename(ws, fs::path(ws.string() + ".moved"));
       // Here the path is a real folder again, so a check for links alone would pass it. What
       // gives it away is that it is a different folder from the one approved.
       fs::rename(outside, ws);
       fs::create_directory(outside);  // so the outside snapshot has something to compare
     }},
};

// The table mixes commands that write with ones that just read, because a swapped root must not be
// read through either. The names they use come from fill(), apart from those to be created, such
// as "planted.md", "renamed" and "made".
const Operation operations[] = {
    {"WriteNote",
     [](FakeApp&, const ApprovedWorkspace& w, const fs::path&) {
       return discard(write_workspace_note(w, "planted.md", "planted\n", std::nullopt));
     }},
    {"OverwriteNote",
     [](FakeApp&, const ApprovedWorkspace& w, const fs::path&) {
       return discard(write_workspace_note(w, "note.md", "overwritten\n", std::nullopt));
     }},
    {"Delete",
     [](FakeApp&, const ApprovedWorkspace& w, const fs::path&) { return delete_workspace_entry(w, "victim"); }},
    {"Rename", [](FakeApp&, const ApprovedWorkspace& w,
                  const fs::path&) { return discard(rename_workspace_entry(w, "victim", "renamed")); }},
    {"Move", [](FakeApp&, const ApprovedWorkspace& w,
                const fs::path&) { return discard(move_workspace_entry(w, "victim", "dest")); }},
    {"CreateDirectory", [](FakeApp&, const ApprovedWorkspace& w,
                           const fs::path&) { return discard(create_workspace_directory(w, "made")); }},
    {"MoveNote", [](FakeApp&, const ApprovedWorkspace& w,
                    const fs::path&) { return discard(move_workspace_note(w, "note.md", "dest/note.md", std::nullopt)); }},
    {"DeleteNote", [](FakeApp&, const ApprovedWorkspace& w,
                      const fs::path&) { return delete_workspace_note(w, "note.md", std::nullopt); }},
    {"WriteDataFile",
     [](FakeApp&, const ApprovedWorkspace& w, const fs::path& ws) {
       // The scope check accepts any path, so a refusal has to come from the held root. This
       // command also receives the root path itself, which the other commands taking the workspace
       // do not.
       return discard(write_workspace_file(w, ws, ".plumea/planted.json", "{}", std::nullopt,
                                           [](const fs::path&) { return true; }));
     }},
    {"PreviewDeletion", [](FakeApp&, const ApprovedWorkspace& w,
                           const fs::path&) { return discard(preview_workspace_deletion(w, "victim")); }},
    {"NoteRevision", [](FakeApp&, const ApprovedWorkspace& w,
                        const fs::path&) { return discard(workspace_note_revision(w, "note.md")); }},
    {"ScanNotes",
     [](FakeApp&, const ApprovedWorkspace& w, const fs::path&) -> Result<void> {
       // scan_notes takes a plain path and knows nothing of the approval, so the root is first
       // obtained through require(), and an error there ends the operation. ReadNote below works
       // the same way.
       PLUMEA_TRY(root, w.require());
       return discard(scan_notes(root, [](const fs::path&) { return true; }));
     }},
    {"ReadNote",
     [](FakeApp&, const ApprovedWorkspace& w, const fs::path&) -> Result<void> {
       PLUMEA_TRY(root, w.require());
       return discard(read_note(root, "note.md", [](const fs::path&) { return true; }));
     }},
};

// Runs each swap with each operation: 3 swaps and 13 operations make 39 cases, each with its own
// folders and its own approval.
class HeldRootTest : public ::testing::TestWithParam<std::tuple<Swap, Operation>> {
 protected:
  // Approval comes last, while the path still leads to the real folder, because that is the moment
  // its identity is taken. The path is entered in app.chosen beforehand, as approval is given
  // through the fake app.
  void SetUp() override {
    fill(ws());
    fill(outside());
    app.chosen.insert(ws());
    auto approved = approve_workspace(app, workspace, ws().string());
    ASSERT_TRUE(approved) << approved.error();
  }

  fs::path ws() const { return temp / "ws"; }
  fs::path outside() const { return temp / "outside"; }

  TempDir temp;
  FakeApp app;
  ApprovedWorkspace workspace;
};

TEST_P(HeldRootTest, ARootThatMovedOrBecameALinkIsRefusedAndNothingOutsideChanges) {
  const auto& [swap, operation] = GetParam();
  swap.apply(ws(), outside());
  // The planted folder is the one an operation would reach through the swapped path. In this one
  // swap it was moved to the workspace path; in the others it stays beside it. The std::string
  // makes this a comparison of text and not of pointers.
  const fs::path planted = swap.name == std::string("AnotherFolderInItsPlace") ? ws() : outside();
  const fs::path moved(ws().string() + ".moved");
  // Taken after the swap and before the operation, so the swap's own changes do not count as
  // damage.
  const auto planted_before = snapshot(planted);
  const auto moved_before = snapshot(moved);

  auto result = operation.run(app, workspace, ws());

  ASSERT_FALSE(result) << "the operation went through the swapped root";
  // The same message is expected from all combinations, whichever command was refused and however
  // the folder was swapped.
  EXPECT_EQ(result.error(), ws().string() +
                                " is no longer the folder chosen as the workspace: it was moved or replaced. Choose "
                                "the folder again.");
  EXPECT_EQ(snapshot(planted), planted_before);
  // The original folder must be untouched too: refusing means doing nothing, not finding the moved
  // folder and working there.
  EXPECT_EQ(snapshot(moved), moved_before);
}

// The two names are joined, as in "AnotherFolderInItsPlace_Delete", which keeps the test names
// unique across the combinations.
INSTANTIATE_TEST_SUITE_P(SwapsAndOperations, HeldRootTest,
                         ::testing::Combine(::testing::ValuesIn(swaps), ::testing::ValuesIn(operations)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

TEST(HeldRoot, AFolderChosenAgainIsHeldAnewAndWorks) {
  TempDir temp;
  FakeApp app;
  ApprovedWorkspace workspace;
  const fs::path ws = temp / "ws";
  fs::create_directories(ws);
  app.chosen.insert(ws);
  ASSERT_TRUE(approve_workspace(app, workspace, ws.string()));

  // The path is the same and a folder is there again, but it is a new one. The write must fail
  // until that folder is approved in its own right.
  fs::rename(ws, temp / "old");
  fs::create_directories(ws);
  ASSERT_FALSE(write_workspace_note(workspace, "a.md", "a", std::nullopt));
  EXPECT_FALSE(fs::exists(ws / "a.md"));

  ASSERT_TRUE(approve_workspace(app, workspace, ws.string()));
  auto written = write_workspace_note(workspace, "a.md", "a", std::nullopt);
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(plumea_test::read_file(ws / "a.md"), "a");
  // The second approval replaces the first for this path: the note lands in the new folder and not
  // in the one renamed to "old".
  EXPECT_FALSE(fs::exists(temp / "old/a.md"));
}

TEST(HeldRoot, AFolderOpenedBeforeIsHeldAsItWasForTheSavesQueuedForIt) {
  TempDir temp;
  FakeApp app;
  ApprovedWorkspace workspace;
  const fs::path before = temp / "before";
  const fs::path outside = temp / "outside";
  fs::create_directories(before / ".plumea");
  // The data folder exists outside as well, so a write that followed the link would have a place
  // to land and the last check would notice it.
  fs::create_directories(outside / ".plumea");
  fs::create_directories(temp / "now");
  app.chosen = {before, temp / "now"};
  ASSERT_TRUE(approve_workspace(app, workspace, before.string()));
  // Approving a second folder does not drop what is held about the first. The write below names
  // the first one explicitly, and its path is still judged by the folder approved there.
  ASSERT_TRUE(approve_workspace(app, workspace, (temp / "now").string()));
  fs::rename(before, temp / "before.moved");
  fs::create_directory_symlink(outside, before);

  auto written = write_workspace_file(workspace, before, ".plumea/todos.json", "[]", std::nullopt,
                                      [](const fs::path&) { return true; });
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), moved_root_message(before));
  EXPECT_TRUE(fs::is_empty(outside / ".plumea"));
}

// With nothing at the path, the error is the system's own for a missing folder, not the message
// about a moved or replaced one. The caller can so tell the two situations apart.
TEST(HeldRoot, ARootThatIsGoneFailsAsAMissingFolder) {
  TempDir temp;
  FakeApp app;
  ApprovedWorkspace workspace;
  const fs::path ws = temp / "ws";
  fs::create_directories(ws);
  app.chosen.insert(ws);
  ASSERT_TRUE(approve_workspace(app, workspace, ws.string()));
  fs::rename(ws, temp / "elsewhere");

  auto written = write_workspace_note(workspace, "a.md", "a", std::nullopt);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), "Unable to open " + ws.string() + ": No such file or directory (os error 2)");
}

// The path is checked before the root is opened and the descriptor after: a swap
// between the two is caught on the descriptor every operation then works on.
TEST(HeldRoot, TheOpenedDescriptorIsCheckedAgainstTheHeldFolder) {
  TempDir temp;
  const fs::path ws = temp / "ws";
  fs::create_directories(ws);
  auto dir = RootedDir::open(ws);
  ASSERT_TRUE(dir);
  auto identity = identity_of(dir->fd());
  ASSERT_TRUE(identity);
  // Another folder's identity stands for a swap the path check did not see.
  fs::create_directories(temp / "other");
  auto other = RootedDir::open(temp / "other");
  ASSERT_TRUE(other);
  // The path is right and the identity is wrong. Both folders exist at the same time, so their
  // identities differ.
  const WorkspaceRoot held(ws, *identity_of(other->fd()));

  auto opened = open_checked_root(held);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), moved_root_message(ws));
  // The counterpart: the same path with its true identity opens, which shows that the refusal
  // above was due to the identity alone.
  EXPECT_TRUE(open_checked_root(WorkspaceRoot(ws, *identity)));
}

}  // namespace
}  // namespace plumea_lib::workspace
