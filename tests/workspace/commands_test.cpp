/*
 * Drives the workspace commands against real folders in a temporary directory, with FakeApp
 * supplying the folders the user picked, the grants, and the configuration and data paths.
 * Approval comes first: approve_workspace checks the folder, creates its .plumea sidecar, records
 * two grants and stores the root in ApprovedWorkspace, from where the note and entry commands take
 * it. Data file commands name their folder themselves, so they are tested against the open folder,
 * folders opened earlier and folders merely picked. Refusals are checked for their exact text and
 * for what they must leave behind: no grant, no sidecar, no changed root.
 */
#include "workspace/commands.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "fake_app.hpp"
#include "temp_workspace.hpp"
#include "workspace/sys.hpp"

namespace plumea_lib::workspace {
namespace {

using plumea_test::FakeApp;
using plumea_test::read_file;
using plumea_test::TempDir;
using plumea_test::write_file;

// Each test gets its own temporary directory, app and workspace, so grants and the approved root
// do not carry over from one test to the next.
class CommandsTest : public ::testing::Test {
 protected:
  // The folder must exist and count as picked before approval can succeed; tests of a refusal add
  // folders that lack one of the two.
  void SetUp() override {
    fs::create_directories(folder());
    app.chosen.insert(folder());
  }
  fs::path folder() const { return temp / "Notes"; }

  // Declared first, so it is built before the app and the workspace and destroyed after them.
  TempDir temp;
  FakeApp app;
  ApprovedWorkspace workspace;
};

TEST_F(CommandsTest, ApprovalGrantsCreatesTheSidecarAndStoresTheRoot) {
  std::vector<fs::path> handed_off;
  // The first callback runs when a root is approved, the second when it is forgotten. Either may
  // be null; here only approvals are recorded.
  workspace.set_hand_off({[&](AppHandle&, const WorkspaceRoot& root) { handed_off.push_back(root.path); }, nullptr});

  // With the trailing slash, the last component of the path as sent is empty. The reply must still
  // say "Notes", so the name has to come from the cleaned path.
  auto approved = approve_workspace(app, workspace, folder().string() + "/");
  ASSERT_TRUE(approved) << approved.error();
  EXPECT_EQ(to_json(*approved),
            (Json{{"path", folder().string()}, {"name", "Notes"}, {"sidecarPath", (folder() / ".plumea").string()}}));
  // ASSERT rather than EXPECT, because the next two lines index into the vector.
  ASSERT_EQ(app.grants.size(), 2u);
  EXPECT_EQ(app.grants[0], std::make_pair(folder(), true));
  // The sidecar gets a grant of its own because its name starts with a dot, which the grant for
  // the folder does not reach.
  EXPECT_EQ(app.grants[1], std::make_pair(folder() / ".plumea", true));
  EXPECT_TRUE(fs::is_directory(folder() / ".plumea/backups"));
  EXPECT_TRUE(fs::is_directory(folder() / ".plumea/media"));
  EXPECT_EQ(workspace.require().value().path, folder());
  // One call, with the cleaned path. It is checked before the second approval, so nothing is fixed
  // here about whether a repeat hands the root over again.
  EXPECT_EQ(handed_off, std::vector<fs::path>{folder()});

  // Again: the same reply, the same root.
  auto again = approve_workspace(app, workspace, folder().string());
  ASSERT_TRUE(again);
  EXPECT_EQ(to_json(*again), to_json(*approved));
}

// A planted link as a sidecar folder would carry every backup and media file outside.
TEST_F(CommandsTest, SidecarFoldersThatAreLinksOrFilesRefuseTheApproval) {
  // Shared by all cases and checked after each, so a folder created through any of the planted
  // links shows up at once.
  TempDir outside;
  struct Case {
    // Also the name of the case's own workspace folder below the temporary directory.
    const char* name;
    std::function<void(const fs::path&)> plant;
    // The entry the message has to name, relative to the workspace: the planted one, not just the
    // sidecar above it.
    const char* named;
  };
  const Case cases[] = {
      {"sidecar link", [&](const fs::path& w) { fs::create_directory_symlink(outside.path(), w / ".plumea"); }, ".plumea"},
      {"backups link",
       [&](const fs::path& w) {
         // A real sidecar is made first, so the link is met one level further down.
         fs::create_directories(w / ".plumea");
         fs::create_directory_symlink(outside.path(), w / ".plumea/backups");
       },
       ".plumea/backups"},
      {"media link inside the root",
       [&](const fs::path& w) {
         fs::create_directories(w / ".plumea/backups");
         fs::create_directories(w / "elsewhere");
         // The target lies inside the workspace and is refused all the same: being a link is what
         // counts, not where it leads.
         fs::create_directory_symlink(w / "elsewhere", w / ".plumea/media");
       },
       ".plumea/media"},
      {"backups file",
       [&](const fs::path& w) {
         fs::create_directories(w / ".plumea");
         write_file(w / ".plumea/backups", "x");
       },
       ".plumea/backups"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path w = temp / c.name;
    fs::create_directories(w);
    app.chosen.insert(w);
    c.plant(w);
    auto refused = approve_workspace(app, workspace, w.string());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), (w / c.named).string() +
                                   " is not a folder inside the workspace (a link or a file is there). Plumea keeps "
                                   "its own files there, so move it away, then choose the folder again.");
    // The list is never cleared between cases, so a refusal has to come before the first grant in
    // every one of them.
    EXPECT_TRUE(app.grants.empty());
    EXPECT_FALSE(workspace.require());
    EXPECT_TRUE(fs::is_empty(outside.path()));
  }
}

TEST_F(CommandsTest, GrantThatCannotBeSavedFailsTheApproval) {
  // Makes the app fail when it saves the grants. The reason must reach the user unchanged at the
  // end of the message.
  app.save_error = "Unable to write /data/.fs-scope.json: No space left on device (os error 28)";
  auto refused = approve_workspace(app, workspace, folder().string());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Plumea could not remember " + folder().string() +
                                 " for its next start: Unable to write /data/.fs-scope.json: No space left on "
                                 "device (os error 28)");
  // The root may be stored only after the grants are saved; otherwise a workspace would be open
  // now that the next start does not know.
  EXPECT_FALSE(workspace.require());
}

// Sets a file's modification time to `ns` nanoseconds since 1970.
void set_modified_ns(const fs::path& path, std::uint64_t ns) {
  // utimensat takes the access time first and the modification time second; both get the same
  // value.
  timespec times[2];
  // Splits the count into whole seconds and the rest: 1'700'000'000'250'000'000 becomes
  // 1'700'000'000 s and 250'000'000 ns. The second field must stay below one billion, which the
  // remainder ensures.
  times[0] = times[1] = timespec{static_cast<time_t>(ns / 1'000'000'000u), static_cast<long>(ns % 1'000'000'000u)};
  // A failed ASSERT leaves only this helper; the calling test records the failure and goes on.
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Only temporaries that an interrupted save of an earlier run left go: the exact name,
// a time in it before this run, and a file written when it was named.
TEST_F(CommandsTest, ApprovalRemovesLeftoverTemporariesAndNothingElse) {
  // One hour, 3.6e12 ns, before this process started, so the time in the name belongs to an
  // earlier run.
  const std::uint64_t earlier = sys::process_started_nanoseconds() - 3'600'000'000'000ull;
  const std::string earlier_name = ".plan.md." + std::to_string(earlier) + ".plumea-tmp";
  const std::string later_name =
      ".plan.md." + std::to_string(sys::process_started_nanoseconds() + 1'000'000'000ull) + ".plumea-tmp";
  struct Leftover {
    std::string name;
    // The modification time to give the file, in the same unit as the number in its name.
    std::uint64_t written;
  };
  // They lie in the root, in a subfolder and in the backups, so the search must cover all three.
  // The last was written 250 ms after the time in its name: the two need to be close, not equal.
  const Leftover ours[] = {{".plan.md.1700000000000000000.plumea-tmp", 1'700'000'000'000'000'000ull},
                           {"sub/.a.md.5.plumea-tmp", 5},
                           {".plumea/backups/" + earlier_name, earlier + 250'000'000ull}};
  // Both names have the right form, so only the times can save these files. The first was written
  // a full day, 8.64e13 ns, before the time in its name; the second is named one second after this
  // process started.
  const Leftover look_alikes[] = {
      // A version from outside under our name: written long before the name was made.
      {"kept/" + earlier_name, earlier - 86'400'000'000'000ull},
      // Named by a save of this run, which may still be under way.
      {later_name, sys::process_started_nanoseconds() + 1'000'000'000ull},
  };
  // Each differs from the pattern in one way or is an ordinary file: no number, letters in the
  // number, no leading dot, something after the suffix, another suffix. The long number does not
  // fit into 64 bits (about 1.8e19 at most) and must not be wrapped into a valid time.
  const char* others[] = {"plan.md",
                          ".plan.md.plumea-tmp",
                          ".plan.md.12ab.plumea-tmp",
                          "plan.md.1.plumea-tmp",
                          ".plan.md.1.plumea-tmp.md",
                          ".plan.md.1.tmp",
                          ".plan.md.99999999999999999999999.plumea-tmp",
                          "sub/.hidden",
                          ".plumea/todos.json"};
  for (const auto& [name, written] : ours) {
    write_file(folder() / name, "x");
    // Comes after the write, since writing sets the modification time to now.
    set_modified_ns(folder() / name, written);
  }
  for (const auto& [name, written] : look_alikes) {
    write_file(folder() / name, "keep");
    set_modified_ns(folder() / name, written);
  }
  for (const char* name : others) write_file(folder() / name, "keep");
  TempDir outside;
  // Name and time both match what is removed inside the workspace, so this file survives only if
  // the search does not follow the link made below.
  write_file(outside / ".n.md.1.plumea-tmp", "outside");
  set_modified_ns(outside / ".n.md.1.plumea-tmp", 1);
  fs::create_directory_symlink(outside.path(), folder() / "link");
  fs::create_directories(folder() / ".dir.md.1.plumea-tmp");  // a folder, not ours

  // The clean-up has no command of its own; it runs as part of the approval.
  ASSERT_TRUE(approve_workspace(app, workspace, folder().string()));
  for (const auto& leftover : ours) EXPECT_FALSE(fs::exists(folder() / leftover.name)) << leftover.name;
  for (const auto& kept : look_alikes) EXPECT_EQ(plumea_test::read_file(folder() / kept.name), "keep") << kept.name;
  for (const char* name : others) EXPECT_EQ(plumea_test::read_file(folder() / name), "keep") << name;
  EXPECT_TRUE(fs::exists(outside / ".n.md.1.plumea-tmp"));
  EXPECT_TRUE(fs::is_directory(folder() / ".dir.md.1.plumea-tmp"));
}

TEST_F(CommandsTest, ApprovingALinkApprovesItsTarget) {
  // Only the target is on record as picked, yet the link is accepted, and the reply names the
  // target.
  fs::create_directory_symlink(folder(), temp / "link");
  auto approved = approve_workspace(app, workspace, (temp / "link").string());
  ASSERT_TRUE(approved) << approved.error();
  EXPECT_EQ(approved->path, folder().string());
}

// Plumea's configuration folder holds the sealed key: neither it nor a folder above it
// may become the workspace, even when the user picked it.
TEST_F(CommandsTest, TheFolderOfTheKeyFilesOrOneHoldingItIsNoWorkspace) {
  app.config = temp / "home/.config/app.plumea.plumea";
  // Also creates the folders above the file, so every path tried in the loop exists.
  write_file(app.config / "openai-key.enc", "sealed");
  for (const fs::path& picked : {app.config, temp / "home/.config", temp / "home"}) {
    SCOPED_TRACE(picked.native());
    // Counting as picked rules out the other refusal, that the folder was not chosen.
    app.chosen.insert(picked);
    auto refused = approve_workspace(app, workspace, picked.string());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), picked.string() + " holds Plumea's own settings and its API key, so it cannot be a "
                                                 "workspace folder. Choose another folder.");
    EXPECT_TRUE(app.grants.empty());
    // The refusal must come before any folder is created, or a sidecar would be left among the
    // settings.
    EXPECT_FALSE(fs::exists(picked / ".plumea"));
    EXPECT_FALSE(workspace.require());
  }
  // A folder beside it, or inside it, holds no key file and is approved as usual.
  fs::create_directories(temp / "home/Notes");
  app.chosen.insert(temp / "home/Notes");
  EXPECT_TRUE(approve_workspace(app, workspace, (temp / "home/Notes").string()));
}

// Whatever the root, the workspace commands leave files named like the key files alone.
TEST_F(CommandsTest, KeyFileNamesAreOutOfReachOfTheWorkspaceCommands) {
  ASSERT_TRUE(approve_workspace(app, workspace, folder().string()));
  for (const char* name : {"openai-key.enc", "openai-key.data"}) {
    SCOPED_TRACE(name);
    write_file(folder() / name, "sealed");
    // All three commands must give this same text, so the name is checked before anything specific
    // to renaming, moving or deleting.
    const std::string refusal = std::string(name) + " holds Plumea's API key and cannot be changed here.";
    auto renamed = rename_workspace_entry(workspace, name, "k.md");
    ASSERT_FALSE(renamed);
    EXPECT_EQ(renamed.error(), refusal);
    // A valid destination, so the move cannot fail merely because the folder is missing. On the
    // second pass the call finds it there and does nothing.
    fs::create_directories(folder() / "Sub");
    auto moved = move_workspace_entry(workspace, name, "Sub");
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error(), refusal);
    auto deleted = delete_workspace_entry(workspace, name);
    ASSERT_FALSE(deleted);
    EXPECT_EQ(deleted.error(), refusal);
    // Checked after all three attempts: the file is still under its old name with its old content.
    EXPECT_EQ(read_file(folder() / name), "sealed");
  }
}

// A refusal names the path sent, but a path of megabytes comes back cut to what a
// path could ever be.
TEST_F(CommandsTest, AnApprovalRefusalEchoesAtMostAPathsWorthOfText) {
  // A slash and 1,048,576 letters, far more than the system accepts as a path, so opening it
  // fails.
  const std::string huge = "/" + std::string(1 << 20, 'x');
  auto refused = approve_workspace(app, workspace, huge);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().starts_with("Unable to open /xxx")) << refused.error().substr(0, 80);
  // 4096 bytes for the echoed path and 80 for the words around it.
  EXPECT_LE(refused.error().size(), 4096u + 80u);
  // The three bytes are an ellipsis in UTF-8. It marks the cut, and the reason still follows after
  // the colon.
  EXPECT_NE(refused.error().find("x\xE2\x80\xA6: "), std::string::npos);
}

// The folder exists and could be opened; all it lacks is the user's pick. No sidecar may appear in
// it either.
TEST_F(CommandsTest, FolderNotChosenByTheUserIsRefusedWithoutAGrant) {
  fs::create_directories(temp / "Elsewhere");
  auto refused = approve_workspace(app, workspace, (temp / "Elsewhere").string());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), (temp / "Elsewhere").string() + " was not chosen as a workspace folder in Plumea.");
  EXPECT_TRUE(app.grants.empty());
  EXPECT_FALSE(fs::exists(temp / "Elsewhere/.plumea"));
  EXPECT_FALSE(workspace.require());
}

TEST_F(CommandsTest, AppStorageIsApprovedWithoutAPickAndCreatedWhenMissing) {
  app.data = temp / "data";
  fs::create_directories(app.data);
  // Not created here and not added to the picked folders: the approval has to do without both.
  const fs::path own = app.data / "workspace";

  // The extra "." shows that the path is compared after cleaning, not as raw text.
  auto approved = approve_workspace(app, workspace, (app.data / "." / "workspace").string());
  ASSERT_TRUE(approved) << approved.error();
  EXPECT_EQ(approved->path, own.string());
  EXPECT_EQ(approved->name, "workspace");
  EXPECT_TRUE(fs::is_directory(own / ".plumea/backups"));
  EXPECT_EQ(workspace.require().value().path, own);
  EXPECT_EQ(app.grants.size(), 2u);
}

TEST_F(CommandsTest, OnlyTheAppStorageFolderItselfSkipsThePick) {
  app.data = temp / "data";
  fs::create_directories(app.data / "workspace/inner");
  fs::create_directories(app.data / "other");
  // Dangling until the next line creates its target; by the time of the approvals it leads to a
  // real folder outside the app's data.
  fs::create_directory_symlink(temp / "Elsewhere", app.data / "to-elsewhere");
  fs::create_directories(temp / "Elsewhere");
  // The parent, a child, a sibling, a ".." that leads back to the parent, a link out and its
  // target. All exist, so the missing pick is the reason for each refusal.
  for (const fs::path& path : {app.data, app.data / "workspace/inner", app.data / "other",
                               app.data / "workspace/..", app.data / "to-elsewhere", temp / "Elsewhere"}) {
    auto refused = approve_workspace(app, workspace, path.string());
    ASSERT_FALSE(refused) << path;
    // The message repeats the path as it was sent, so "workspace/.." appears unresolved.
    EXPECT_EQ(refused.error(), path.string() + " was not chosen as a workspace folder in Plumea.");
  }
  EXPECT_TRUE(app.grants.empty());
  EXPECT_FALSE(workspace.require());
  // Nothing is created for a path that only resembles it.
  EXPECT_FALSE(fs::exists(temp / "data2/workspace"));
  // Being created when missing is reserved for the one storage folder. Here not even the parent
  // may appear.
  EXPECT_FALSE(approve_workspace(app, workspace, (temp / "data2/workspace").string()));
  EXPECT_FALSE(fs::exists(temp / "data2"));
}

TEST_F(CommandsTest, ApprovalFailures) {
  // Never picked either, yet the message is about opening: the path is resolved before the pick is
  // looked up.
  auto missing = approve_workspace(app, workspace, (temp / "gone").string());
  EXPECT_EQ(missing.error(), "Unable to open " + (temp / "gone").string() + ": No such file or directory (os error 2)");

  write_file(temp / "file.md", "x");
  // Picked, so the refusal comes from the check that it is a directory.
  app.chosen.insert(temp / "file.md");
  auto file = approve_workspace(app, workspace, (temp / "file.md").string());
  EXPECT_EQ(file.error(), (temp / "file.md").string() + " is not a directory.");
  EXPECT_TRUE(app.grants.empty());
}

TEST_F(CommandsTest, SidecarThatIsAFileFailsBeforeTheGrantsAndKeepsThePreviousRoot) {
  fs::create_directories(temp / "Before");
  app.chosen.insert(temp / "Before");
  ASSERT_TRUE(approve_workspace(app, workspace, (temp / "Before").string()));
  // Drops the two grants of the first approval, so that the check below sees only what the failed
  // one added.
  app.grants.clear();

  write_file(folder() / ".plumea", "a file");
  auto failed = approve_workspace(app, workspace, folder().string());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), (folder() / ".plumea").string() +
                                " is not a folder inside the workspace (a link or a file is there). Plumea keeps "
                                "its own files there, so move it away, then choose the folder again.");
  EXPECT_TRUE(app.grants.empty());
  // A failed approval leaves the workspace that was open before it in place.
  EXPECT_EQ(workspace.require().value().path, temp / "Before");
}

TEST_F(CommandsTest, ThinCommandsNeedARootAndForgetClearsIt) {
  int forgotten = 0;
  // No approval callback this time, so the approval below must cope with a null one.
  workspace.set_hand_off({nullptr, [&] { ++forgotten; }});
  const std::string none = "No workspace folder has been chosen yet.";
  EXPECT_EQ(write_workspace_note(workspace, "a.md", "x", std::nullopt).error(), none);
  EXPECT_EQ(workspace_note_revision(workspace, "a.md").error(), none);
  EXPECT_EQ(create_workspace_directory(workspace, "a").error(), none);
  EXPECT_EQ(rename_workspace_entry(workspace, "a", "b").error(), none);
  EXPECT_EQ(move_workspace_entry(workspace, "a", "").error(), none);
  EXPECT_EQ(delete_workspace_entry(workspace, "a").error(), none);
  EXPECT_EQ(preview_workspace_deletion(workspace, "a").error(), none);

  ASSERT_TRUE(approve_workspace(app, workspace, folder().string()));
  auto written = write_workspace_note(workspace, "a.md", "x", std::nullopt);
  ASSERT_TRUE(written) << written.error();
  // The revision cannot be known beforehand, so it is compared with itself here; the next line
  // ties it to the file.
  EXPECT_EQ(to_json(*written), (Json{{"path", "a.md"}, {"revision", written->revision}}));
  EXPECT_EQ(workspace_note_revision(workspace, "a.md").value(), written->revision);
  // Accepts every path, which keeps the page's scope out of the result.
  auto anywhere = [](const fs::path&) { return true; };
  // An expected revision is given, empty because there is no file yet; std::nullopt would ask for
  // no comparison at all.
  auto data = write_workspace_file(workspace, folder(), ".plumea/a.json", "[]", std::string(), anywhere);
  ASSERT_TRUE(data) << data.error();
  EXPECT_EQ(to_json(*data), (Json{{"path", ".plumea/a.json"}, {"revision", data->revision}}));
  // The "." shows that a root spelled differently is still recognised as the approved one.
  EXPECT_EQ(to_json(read_workspace_file(app, workspace, folder() / ".", ".plumea/a.json", anywhere).value()),
            (Json{{"text", "[]"}, {"revision", data->revision}}));
  EXPECT_EQ(to_json(preview_workspace_deletion(workspace, "a.md").value()),
            (Json{{"isDirectory", false}, {"fileCount", 1}, {"directoryCount", 0}}));

  // Clears the root and runs the second callback; from then on the commands fail as they did at
  // the start.
  forget_workspace(workspace);
  EXPECT_EQ(forgotten, 1);
  EXPECT_EQ(write_workspace_note(workspace, "a.md", "x", std::nullopt).error(), none);
  EXPECT_EQ(app.grants.size(), 2u);  // grants stay
}

// A save queued for the folder the page has left must not land in the one open now.
TEST_F(CommandsTest, DataFilesGoToTheFolderNamedOnlyWhereApprovalWouldTakeOrHadTakenIt) {
  const fs::path left = temp / "Left";
  write_file(left / ".plumea/todos.json", "left");
  app.chosen.insert(left);
  ASSERT_TRUE(approve_workspace(app, workspace, left.string()));
  // The second approval makes this the open folder; the one before it stays known as opened in
  // this run.
  ASSERT_TRUE(approve_workspace(app, workspace, folder().string()));
  write_file(folder() / ".plumea/todos.json", "open");
  auto anywhere = [](const fs::path&) { return true; };

  // The folder open before: a save still queued for it when the page moved on lands there.
  auto late = write_workspace_file(workspace, left, ".plumea/todos.json", "late", std::nullopt, anywhere);
  ASSERT_TRUE(late) << late.error();
  EXPECT_EQ(read_file(left / ".plumea/todos.json"), "late");
  // value() gives an optional, empty for a missing file, hence the arrow.
  EXPECT_EQ(read_workspace_file(app, workspace, left, ".plumea/todos.json", anywhere).value()->text, "late");

  // A folder only picked (in an earlier run, say) is read, never written to.
  const fs::path picked = temp / "Picked";
  write_file(picked / ".plumea/todos.json", "picked");
  // A pick without an approval: enough for reading, not for writing.
  app.chosen.insert(picked);
  EXPECT_EQ(read_workspace_file(app, workspace, picked, ".plumea/todos.json", anywhere).value()->text, "picked");
  EXPECT_EQ(write_workspace_file(workspace, picked, ".plumea/todos.json", "x", std::nullopt, anywhere).error(),
            picked.string() + " was not opened as the workspace folder in this run of Plumea.");
  EXPECT_EQ(read_file(picked / ".plumea/todos.json"), "picked");

  // Any other folder is out of reach, and so is one that does not exist.
  const fs::path stranger = temp / "Stranger";
  fs::create_directories(stranger / ".plumea");
  // Reading and writing refuse with different words: one asks for a pick, the other for an
  // approval in this run.
  for (const fs::path& meant : {stranger, temp / "Missing"}) {
    SCOPED_TRACE(meant.string());
    EXPECT_EQ(write_workspace_file(workspace, meant, ".plumea/todos.json", "x", std::nullopt, anywhere).error(),
              meant.string() + " was not opened as the workspace folder in this run of Plumea.");
    EXPECT_EQ(read_workspace_file(app, workspace, meant, ".plumea/todos.json", anywhere).error(),
              meant.string() + " was not chosen as a workspace folder in Plumea.");
  }
  EXPECT_FALSE(fs::exists(stranger / ".plumea/todos.json"));
  EXPECT_FALSE(fs::exists(temp / "Missing"));
  // Every write above used this same relative path, so a mix-up of folders would have replaced
  // this text.
  EXPECT_EQ(read_file(folder() / ".plumea/todos.json"), "open");
}

// Writes reach what the page's own file operations reach, and no more: the scope's
// refusal of a name (a folder with a leading dot, say) holds for data files too.
struct DataFileWriteCase {
  // Becomes part of the test's name, where googletest allows no spaces or punctuation.
  const char* name;
  const char* folder;  // "open", "before" (approved earlier in this run) or "picked" (never approved)
  const char* relative;
  const char* refusal;  // with {root} and {path}; null when the write goes through
};
// googletest finds this through the type's namespace and prints the case by name; without it a
// failure would show raw bytes.
void PrintTo(const DataFileWriteCase& c, std::ostream* os) { *os << c.name; }

class DataFileWriteScope : public CommandsTest, public ::testing::WithParamInterface<DataFileWriteCase> {};

// Puts the real paths into an expected message, as they are known only at run time: "forbidden
// path: {path}" ends in the full path of the file below the case's folder.
std::string filled(std::string text, const fs::path& root, const fs::path& path) {
  for (auto [key, value] : {std::pair{"{root}", root.string()}, std::pair{"{path}", path.string()}}) {
    // Both keys are 6 characters long. The search starts again from the front after each
    // replacement, so a path must not contain the key itself or the loop would not end.
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key)) text.replace(at, 6, value);
  }
  return text;
}

TEST_P(DataFileWriteScope, WritesOnlyInFoldersOpenedInThisRunAndWithinThePageScope) {
  const auto& c = GetParam();
  const std::map<std::string, fs::path> roots{
      {"open", folder()}, {"before", temp / "Before"}, {"picked", temp / "Picked"}};
  // All three exist and are picked, so "picked" differs from the others only in never having been
  // approved.
  for (const auto& [kind, root] : roots) {
    fs::create_directories(root);
    app.chosen.insert(root);
  }
  ASSERT_TRUE(approve_workspace(app, workspace, roots.at("before").string()));
  ASSERT_TRUE(approve_workspace(app, workspace, folder().string()));
  // As the page's scope judges: the granted folders, where a leading dot is reached only
  // by the sidecar's own grant.
  auto scope = [&](const fs::path& path) {
    for (const auto& [root, recursive] : app.grants) {
      // The sidecar's own grant is skipped, since the test on names below already lets .plumea
      // through.
      if (!recursive || root.filename() == ".plumea") continue;
      // Works on the text alone. Below Notes, Notes/.vscode/tasks.json gives .vscode/tasks.json,
      // while a path in another folder starts with ".." and is passed over.
      const fs::path below = path.lexically_relative(root);
      if (below.empty() || *below.begin() == "..") continue;
      bool dotted = false;
      // One dotted component is enough to refuse, at any depth and for the file name too; .plumea
      // is the exception.
      for (const auto& part : below) dotted = dotted || (part.native().starts_with('.') && part != ".plumea");
      if (!dotted) return true;
    }
    return false;
  };
  // at() throws on a folder word missing from the map, so a typing error in the table fails
  // loudly.
  const fs::path root = roots.at(c.folder);
  const fs::path path = root / c.relative;

  auto written = write_workspace_file(workspace, root, c.relative, "{}", std::nullopt, scope);
  if (c.refusal == nullptr) {
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(read_file(path), "{}");
  } else {
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), filled(c.refusal, root, path));
    EXPECT_FALSE(fs::exists(path));
  }
}

// The scope would refuse the picked folder's .config path as well, but the message expected is
// about the folder: that check comes first. A folder opened before behaves exactly like the open
// one.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataFileWriteScope,
    ::testing::Values(
        DataFileWriteCase{"EditorTasks", "open", ".vscode/tasks.json", "forbidden path: {path}"},
        DataFileWriteCase{"EditorTasksInAFolderOpenedBefore", "before", ".vscode/tasks.json",
                          "forbidden path: {path}"},
        DataFileWriteCase{"ConfigBelowAPickedFolder", "picked", ".config/app/settings.json",
                          "{root} was not opened as the workspace folder in this run of Plumea."},
        DataFileWriteCase{"DataFileBelowAPickedFolder", "picked", ".plumea/todos.json",
                          "{root} was not opened as the workspace folder in this run of Plumea."},
        DataFileWriteCase{"SidecarDataFile", "open", ".plumea/todos.json", nullptr},
        DataFileWriteCase{"NotesDataFile", "open", "data/notes/tags.json", nullptr},
        DataFileWriteCase{"DataFileOfAFolderOpenedBefore", "before", ".plumea/todos.json", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace plumea_lib::workspace
