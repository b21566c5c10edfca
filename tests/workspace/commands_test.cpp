#include "workspace/commands.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "temp_workspace.hpp"
#include "workspace/sys.hpp"

namespace plumea_lib::workspace {
namespace {

using plumea_test::read_file;
using plumea_test::TempDir;
using plumea_test::write_file;

class FakeApp : public AppHandle {
 public:
  Result<fs::path> user_dir(UserDir which) const override {
    if (which == UserDir::data && !data.empty()) return data;
    return fail("no folders in tests");
  }
  void emit(std::string_view, Json) override {}
  void notify(std::string, std::string) override {}
  void allow_directory(const fs::path& dir, bool recursive) override { grants.push_back({dir, recursive}); }
  bool is_path_allowed(const fs::path&) const override { return false; }
  bool was_chosen_by_user(const fs::path& dir) const override { return chosen.count(dir) > 0; }
  Result<std::shared_ptr<Channel>> open_channel(std::string_view) override { return fail("no channels"); }
  void request_exit(int) override {}
  std::optional<std::string> grant_save_error() const override { return save_error; }

  std::set<fs::path> chosen;
  std::optional<std::string> save_error;
  std::vector<std::pair<fs::path, bool>> grants;
  fs::path data;
};

class CommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(folder());
    app.chosen.insert(folder());
  }
  fs::path folder() const { return temp / "Notes"; }

  TempDir temp;
  FakeApp app;
  ApprovedWorkspace workspace;
};

TEST_F(CommandsTest, ApprovalGrantsCreatesTheSidecarAndStoresTheRoot) {
  std::vector<fs::path> handed_off;
  workspace.set_hand_off({[&](AppHandle&, const fs::path& root) { handed_off.push_back(root); }, nullptr});

  auto approved = approve_workspace(app, workspace, folder().string() + "/");
  ASSERT_TRUE(approved) << approved.error();
  EXPECT_EQ(to_json(*approved),
            (Json{{"path", folder().string()}, {"name", "Notes"}, {"sidecarPath", (folder() / ".plumea").string()}}));
  ASSERT_EQ(app.grants.size(), 2u);
  EXPECT_EQ(app.grants[0], std::make_pair(folder(), true));
  EXPECT_EQ(app.grants[1], std::make_pair(folder() / ".plumea", true));
  EXPECT_TRUE(fs::is_directory(folder() / ".plumea/backups"));
  EXPECT_TRUE(fs::is_directory(folder() / ".plumea/media"));
  EXPECT_EQ(workspace.require().value(), folder());
  EXPECT_EQ(handed_off, std::vector<fs::path>{folder()});

  // Again: the same reply, the same root.
  auto again = approve_workspace(app, workspace, folder().string());
  ASSERT_TRUE(again);
  EXPECT_EQ(to_json(*again), to_json(*approved));
}

// A planted link as a sidecar folder would carry every backup and media file outside.
TEST_F(CommandsTest, SidecarFoldersThatAreLinksOrFilesRefuseTheApproval) {
  TempDir outside;
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> plant;
    const char* named;
  };
  const Case cases[] = {
      {"sidecar link", [&](const fs::path& w) { fs::create_directory_symlink(outside.path(), w / ".plumea"); }, ".plumea"},
      {"backups link",
       [&](const fs::path& w) {
         fs::create_directories(w / ".plumea");
         fs::create_directory_symlink(outside.path(), w / ".plumea/backups");
       },
       ".plumea/backups"},
      {"media link inside the root",
       [&](const fs::path& w) {
         fs::create_directories(w / ".plumea/backups");
         fs::create_directories(w / "elsewhere");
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
    EXPECT_TRUE(app.grants.empty());
    EXPECT_FALSE(workspace.require());
    EXPECT_TRUE(fs::is_empty(outside.path()));
  }
}

TEST_F(CommandsTest, GrantThatCannotBeSavedFailsTheApproval) {
  app.save_error = "Unable to write /data/.fs-scope.json: No space left on device (os error 28)";
  auto refused = approve_workspace(app, workspace, folder().string());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Plumea could not remember " + folder().string() +
                                 " for its next start: Unable to write /data/.fs-scope.json: No space left on "
                                 "device (os error 28)");
  EXPECT_FALSE(workspace.require());
}

// Sets a file's modification time to `ns` nanoseconds since 1970.
void set_modified_ns(const fs::path& path, std::uint64_t ns) {
  timespec times[2];
  times[0] = times[1] = timespec{static_cast<time_t>(ns / 1'000'000'000u), static_cast<long>(ns % 1'000'000'000u)};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Only temporaries that an interrupted save of an earlier run left go: the exact name,
// a time in it before this run, and a file written when it was named.
TEST_F(CommandsTest, ApprovalRemovesLeftoverTemporariesAndNothingElse) {
  const std::uint64_t earlier = sys::process_started_nanoseconds() - 3'600'000'000'000ull;
  const std::string earlier_name = ".plan.md." + std::to_string(earlier) + ".plumea-tmp";
  const std::string later_name =
      ".plan.md." + std::to_string(sys::process_started_nanoseconds() + 1'000'000'000ull) + ".plumea-tmp";
  struct Leftover {
    std::string name;
    std::uint64_t written;
  };
  const Leftover ours[] = {{".plan.md.1700000000000000000.plumea-tmp", 1'700'000'000'000'000'000ull},
                           {"sub/.a.md.5.plumea-tmp", 5},
                           {".plumea/backups/" + earlier_name, earlier + 250'000'000ull}};
  const Leftover look_alikes[] = {
      // A version from outside under our name: written long before the name was made.
      {"kept/" + earlier_name, earlier - 86'400'000'000'000ull},
      // Named by a save of this run, which may still be under way.
      {later_name, sys::process_started_nanoseconds() + 1'000'000'000ull},
  };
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
    set_modified_ns(folder() / name, written);
  }
  for (const auto& [name, written] : look_alikes) {
    write_file(folder() / name, "keep");
    set_modified_ns(folder() / name, written);
  }
  for (const char* name : others) write_file(folder() / name, "keep");
  TempDir outside;
  write_file(outside / ".n.md.1.plumea-tmp", "outside");
  set_modified_ns(outside / ".n.md.1.plumea-tmp", 1);
  fs::create_directory_symlink(outside.path(), folder() / "link");
  fs::create_directories(folder() / ".dir.md.1.plumea-tmp");  // a folder, not ours

  ASSERT_TRUE(approve_workspace(app, workspace, folder().string()));
  for (const auto& leftover : ours) EXPECT_FALSE(fs::exists(folder() / leftover.name)) << leftover.name;
  for (const auto& kept : look_alikes) EXPECT_EQ(plumea_test::read_file(folder() / kept.name), "keep") << kept.name;
  for (const char* name : others) EXPECT_EQ(plumea_test::read_file(folder() / name), "keep") << name;
  EXPECT_TRUE(fs::exists(outside / ".n.md.1.plumea-tmp"));
  EXPECT_TRUE(fs::is_directory(folder() / ".dir.md.1.plumea-tmp"));
}

TEST_F(CommandsTest, ApprovingALinkApprovesItsTarget) {
  fs::create_directory_symlink(folder(), temp / "link");
  auto approved = approve_workspace(app, workspace, (temp / "link").string());
  ASSERT_TRUE(approved) << approved.error();
  EXPECT_EQ(approved->path, folder().string());
}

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
  const fs::path own = app.data / "workspace";

  auto approved = approve_workspace(app, workspace, (app.data / "." / "workspace").string());
  ASSERT_TRUE(approved) << approved.error();
  EXPECT_EQ(approved->path, own.string());
  EXPECT_EQ(approved->name, "workspace");
  EXPECT_TRUE(fs::is_directory(own / ".plumea/backups"));
  EXPECT_EQ(workspace.require().value(), own);
  EXPECT_EQ(app.grants.size(), 2u);
}

TEST_F(CommandsTest, OnlyTheAppStorageFolderItselfSkipsThePick) {
  app.data = temp / "data";
  fs::create_directories(app.data / "workspace/inner");
  fs::create_directories(app.data / "other");
  fs::create_directory_symlink(temp / "Elsewhere", app.data / "to-elsewhere");
  fs::create_directories(temp / "Elsewhere");
  for (const fs::path& path : {app.data, app.data / "workspace/inner", app.data / "other",
                               app.data / "workspace/..", app.data / "to-elsewhere", temp / "Elsewhere"}) {
    auto refused = approve_workspace(app, workspace, path.string());
    ASSERT_FALSE(refused) << path;
    EXPECT_EQ(refused.error(), path.string() + " was not chosen as a workspace folder in Plumea.");
  }
  EXPECT_TRUE(app.grants.empty());
  EXPECT_FALSE(workspace.require());
  // Nothing is created for a path that only resembles it.
  EXPECT_FALSE(fs::exists(temp / "data2/workspace"));
  EXPECT_FALSE(approve_workspace(app, workspace, (temp / "data2/workspace").string()));
  EXPECT_FALSE(fs::exists(temp / "data2"));
}

TEST_F(CommandsTest, ApprovalFailures) {
  auto missing = approve_workspace(app, workspace, (temp / "gone").string());
  EXPECT_EQ(missing.error(), "Unable to open " + (temp / "gone").string() + ": No such file or directory (os error 2)");

  write_file(temp / "file.md", "x");
  app.chosen.insert(temp / "file.md");
  auto file = approve_workspace(app, workspace, (temp / "file.md").string());
  EXPECT_EQ(file.error(), (temp / "file.md").string() + " is not a directory.");
  EXPECT_TRUE(app.grants.empty());
}

TEST_F(CommandsTest, SidecarThatIsAFileFailsBeforeTheGrantsAndKeepsThePreviousRoot) {
  fs::create_directories(temp / "Before");
  app.chosen.insert(temp / "Before");
  ASSERT_TRUE(approve_workspace(app, workspace, (temp / "Before").string()));
  app.grants.clear();

  write_file(folder() / ".plumea", "a file");
  auto failed = approve_workspace(app, workspace, folder().string());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), (folder() / ".plumea").string() +
                                " is not a folder inside the workspace (a link or a file is there). Plumea keeps "
                                "its own files there, so move it away, then choose the folder again.");
  EXPECT_TRUE(app.grants.empty());
  EXPECT_EQ(workspace.require().value(), temp / "Before");
}

TEST_F(CommandsTest, ThinCommandsNeedARootAndForgetClearsIt) {
  int forgotten = 0;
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
  EXPECT_EQ(to_json(*written), (Json{{"path", "a.md"}, {"revision", written->revision}}));
  EXPECT_EQ(workspace_note_revision(workspace, "a.md").value(), written->revision);
  auto data = write_workspace_file(app, workspace, folder(), ".plumea/a.json", "[]", std::string());
  ASSERT_TRUE(data) << data.error();
  EXPECT_EQ(to_json(*data), (Json{{"path", ".plumea/a.json"}, {"revision", data->revision}}));
  auto anywhere = [](const fs::path&) { return true; };
  EXPECT_EQ(to_json(read_workspace_file(app, workspace, folder() / ".", ".plumea/a.json", anywhere).value()),
            (Json{{"text", "[]"}, {"revision", data->revision}}));
  EXPECT_EQ(to_json(preview_workspace_deletion(workspace, "a.md").value()),
            (Json{{"isDirectory", false}, {"fileCount", 1}, {"directoryCount", 0}}));

  forget_workspace(workspace);
  EXPECT_EQ(forgotten, 1);
  EXPECT_EQ(write_workspace_note(workspace, "a.md", "x", std::nullopt).error(), none);
  EXPECT_EQ(app.grants.size(), 2u);  // grants stay
}

// A save queued for the folder the page has left must not land in the one open now.
TEST_F(CommandsTest, DataFilesGoToTheFolderNamedOnlyWhereApprovalWouldTakeIt) {
  ASSERT_TRUE(approve_workspace(app, workspace, folder().string()));
  write_file(folder() / ".plumea/todos.json", "open");
  auto anywhere = [](const fs::path&) { return true; };

  // A folder the user picked before: a save still queued for it when the page moved on lands there.
  const fs::path left = temp / "Left";
  fs::create_directories(left / ".plumea");
  app.chosen.insert(left);
  auto late = write_workspace_file(app, workspace, left, ".plumea/todos.json", "left", std::nullopt);
  ASSERT_TRUE(late) << late.error();
  EXPECT_EQ(read_file(left / ".plumea/todos.json"), "left");
  EXPECT_EQ(read_workspace_file(app, workspace, left, ".plumea/todos.json", anywhere).value()->text, "left");

  // Any other folder is out of reach, and so is one that does not exist.
  const fs::path stranger = temp / "Stranger";
  fs::create_directories(stranger / ".plumea");
  for (const fs::path& meant : {stranger, temp / "Missing"}) {
    SCOPED_TRACE(meant.string());
    const std::string refusal = meant.string() + " was not chosen as a workspace folder in Plumea.";
    EXPECT_EQ(write_workspace_file(app, workspace, meant, ".plumea/todos.json", "x", std::nullopt).error(), refusal);
    EXPECT_EQ(read_workspace_file(app, workspace, meant, ".plumea/todos.json", anywhere).error(), refusal);
  }
  EXPECT_FALSE(fs::exists(stranger / ".plumea/todos.json"));
  EXPECT_FALSE(fs::exists(temp / "Missing"));
  EXPECT_EQ(read_file(folder() / ".plumea/todos.json"), "open");
}

}  // namespace
}  // namespace plumea_lib::workspace
