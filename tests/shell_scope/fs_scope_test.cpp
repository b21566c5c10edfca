/*
 * Checks which paths a scope admits and what it remembers from one start to the next. A path is
 * first judged, which resolves links and refuses malformed ones, and the scope then decides on the
 * judged form. Starting again is played through by building a second scope on the same record file
 * and calling restore, which brings back the saved grants and choices. Between the two scopes,
 * tests swap folders or damage the record to see what still holds.
 */
#include "shell/scope/fs_scope.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "fake_app.hpp"
#include "shell/scope/path_judge.hpp"

namespace plumea::shell {
namespace {

using plumea_lib::UserDir;
using plumea_test::FakeApp;
using plumea_test::TempDir;
using plumea_test::write_file;

class ScopeTest : public ::testing::Test {
 protected:
  fs::path data() const { return app.dirs.at(UserDir::data); }
  fs::path record() const { return data() / scope_record_name; }
  // Each call gives a new scope with no run-time grants but the same record path, so a second call
  // after a first stands for the next start.
  FsScope make_scope() { return FsScope(resolve_scope_patterns(plumea_test::manifest_patterns(), app).value(), record()); }
  // A path that cannot be judged counts as not allowed. Going through judge_path makes links count
  // by their targets.
  bool allows(const FsScope& scope, const fs::path& path) {
    auto judged = judge_path(path.native(), std::nullopt);
    return judged && scope.allows(judged->judged);
  }

  TempDir home;
  FakeApp app{home.path()};
};

TEST_F(ScopeTest, GlobalPatternsAdmitTheUserFoldersButNoDotNames) {
  FsScope scope = make_scope();
  EXPECT_TRUE(allows(scope, data()));
  EXPECT_TRUE(allows(scope, data() / "workspace/data/notes/tags.json"));
  EXPECT_TRUE(allows(scope, app.dirs.at(UserDir::config) / "settings.json"));
  EXPECT_TRUE(allows(scope, app.dirs.at(UserDir::log) / "x.log"));
  EXPECT_FALSE(allows(scope, data() / "workspace/.plumea/todos.json"));
  // The record lies in a folder that the patterns admit, yet the scope keeps it out of reach.
  EXPECT_FALSE(allows(scope, record()));
  EXPECT_FALSE(allows(scope, home / ".bashrc"));
  // A parent of admitted folders is not admitted itself.
  EXPECT_FALSE(allows(scope, home / ".local/share"));
  // Another letter case is another folder on Linux.
  std::string upper = data().native();
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char can hold.
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_FALSE(scope.allows(fs::path(upper) / "x.json"));
}

TEST_F(ScopeTest, KeyFilesAreNeverAdmitted) {
  FsScope scope = make_scope();
  fs::path config = app.dirs.at(UserDir::config);
  // A grant on top of the patterns: even the two together do not open the key files.
  scope.allow_directory(config, true);
  for (const char* name : key_file_names) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(allows(scope, config / name));
  }
  EXPECT_TRUE(allows(scope, config / "other.json"));
}

TEST_F(ScopeTest, RunTimeGrants) {
  FsScope scope = make_scope();
  fs::path notes = home / "Notes";
  fs::create_directories(notes / "Projects");
  EXPECT_FALSE(allows(scope, notes / "a.md"));

  scope.allow_directory(notes, true);
  EXPECT_TRUE(allows(scope, notes));
  // Neither deep nor new.md exists; a path is admitted by where it would lie, which lets new files
  // be created.
  EXPECT_TRUE(allows(scope, notes / "Projects/deep/new.md"));
  EXPECT_FALSE(allows(scope, notes / ".plumea/todos.json"));
  EXPECT_FALSE(allows(scope, notes / ".git/config"));
  // A dot folder is reached once it is granted by name, and then with everything below it, as the
  // media path shows.
  scope.allow_directory(notes / ".plumea", true);
  EXPECT_TRUE(allows(scope, notes / ".plumea/media/x.png"));

  fs::path flat = home / "Flat";
  fs::create_directories(flat);
  // With false the grant covers direct children and stops there: a.md is in, sub/a.md is not.
  scope.allow_directory(flat, false);
  EXPECT_TRUE(allows(scope, flat / "a.md"));
  EXPECT_FALSE(allows(scope, flat / "sub/a.md"));

  write_file(home / "import/old.md", "x");
  scope.allow_file(home / "import/old.md");
  EXPECT_TRUE(allows(scope, home / "import/old.md"));
  EXPECT_FALSE(allows(scope, home / "import/other.md"));
}

TEST_F(ScopeTest, LinksAreJudgedByTheirTargets) {
  FsScope scope = make_scope();
  fs::path notes = home / "Notes";
  fs::create_directories(notes);
  fs::create_directory_symlink(notes, home / "NotesLink");
  scope.allow_directory(home / "NotesLink", true);  // the grant lands on the target
  EXPECT_TRUE(allows(scope, notes / "a.md"));

  // A link inside the grant that leads out of it does not carry the grant along.
  fs::create_directory_symlink(home / ".ssh", notes / "ssh");
  fs::create_directories(home / ".ssh");
  write_file(home / ".ssh/id", "secret");
  // The path resolves to .ssh/id under home, which no grant covers, although it is written as a
  // path inside Notes.
  EXPECT_FALSE(allows(scope, notes / "ssh/id"));
}

TEST_F(ScopeTest, GrantsAndChoicesSurviveARestart) {
  fs::path notes = home / "Notes";
  fs::create_directories(notes);
  {
    FsScope scope = make_scope();
    scope.restore();
    scope.allow_directory(notes, true);
    scope.remember_chosen(notes);
    EXPECT_FALSE(scope.last_save_error()) << *scope.last_save_error();
  }
  struct stat st {};
  ASSERT_EQ(::stat(record().c_str(), &st), 0);
  // The record may be read and written by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  FsScope fresh = make_scope();
  // Building a scope does not load the record. Nothing is held until restore has been called.
  EXPECT_FALSE(allows(fresh, notes / "a.md"));
  EXPECT_FALSE(fresh.was_chosen_by_user(notes));
  fresh.restore();
  EXPECT_TRUE(allows(fresh, notes / "a.md"));
  EXPECT_TRUE(fresh.was_chosen_by_user(notes));
  // A trailing slash still names the same folder.
  EXPECT_TRUE(fresh.was_chosen_by_user(notes.native() + "/"));
  EXPECT_FALSE(fresh.was_chosen_by_user(home.path()));
}

TEST_F(ScopeTest, AFailedSaveIsTriedAgainWhenAHeldGrantIsMadeAgain) {
  fs::path notes = home / "Notes";
  fs::path other = home / "Other";
  fs::create_directories(notes);
  fs::create_directories(other);
  FsScope scope = make_scope();
  scope.restore();
  scope.allow_directory(notes, true);
  ASSERT_FALSE(scope.last_save_error());

  // A folder where the record goes: every save fails until it is gone.
  fs::remove(record());
  fs::create_directories(record());
  scope.allow_directory(other, true);
  EXPECT_TRUE(scope.last_save_error());
  fs::remove(record());

  // Approving the first folder again must not report the other grant's old failure, and
  // leaves a record that holds both.
  scope.allow_directory(notes, true);
  // The folder is held already, so this call adds nothing new, but it has to write the record all
  // the same: the last attempt failed, and the grant for Other exists only in memory.
  EXPECT_FALSE(scope.last_save_error()) << *scope.last_save_error();
  FsScope fresh = make_scope();
  fresh.restore();
  EXPECT_TRUE(allows(fresh, notes / "a.md"));
  EXPECT_TRUE(allows(fresh, other / "a.md"));
}

// What the user may do to an approved folder while Plumea is closed. A folder that is
// no longer the one approved (by device and inode, and still no link) keeps neither its
// grant nor its choice at the next start, so approval asks for it to be chosen again;
// what it now leads to is never reached.
struct SwapWhileClosed {
  const char* name;
  // A plain function pointer, which is enough because the lambdas in the table capture nothing.
  void (*change)(const fs::path& notes, const fs::path& elsewhere);
  bool still_held;
};
// Found by GoogleTest when it prints the parameter; otherwise it would show the raw bytes of the
// struct.
void PrintTo(const SwapWhileClosed& c, std::ostream* os) { *os << c.name; }

const SwapWhileClosed swaps_while_closed[] = {
    {"untouched", [](const fs::path&, const fs::path&) {}, true},
    {"replaced_by_a_link",
     [](const fs::path& notes, const fs::path& elsewhere) {
       fs::rename(notes, notes.native() + ".moved");
       fs::create_directory_symlink(elsewhere, notes);
     },
     false},
    {"replaced_by_another_folder",
     [](const fs::path& notes, const fs::path&) {
       // The old folder is moved aside, not deleted. While it exists its inode number stays taken,
       // so the new folder is sure to have another one.
       fs::rename(notes, notes.native() + ".moved");
       fs::create_directories(notes);
     },
     false},
    {"moved_away_and_back",
     [](const fs::path& notes, const fs::path&) {
       // Renaming within a file system keeps device and inode, so after the way back it is still
       // the approved folder.
       fs::rename(notes, notes.native() + ".moved");
       fs::rename(notes.native() + ".moved", notes);
     },
     true},
};

class ScopeRestartTest : public ScopeTest, public ::testing::WithParamInterface<SwapWhileClosed> {};

TEST_P(ScopeRestartTest, AFolderSwappedWhileClosedIsNotApprovedAgain) {
  fs::path notes = home / "Notes";
  fs::path elsewhere = home / "elsewhere";
  fs::create_directories(notes);
  fs::create_directories(elsewhere);
  {
    // The block ends this scope before the folder is changed, as closing the application would.
    FsScope scope = make_scope();
    scope.restore();
    scope.remember_chosen(notes);
    scope.allow_directory(notes, true);
    scope.allow_directory(notes / ".plumea", true);
    ASSERT_FALSE(scope.last_save_error()) << *scope.last_save_error();
  }
  GetParam().change(notes, elsewhere);

  FsScope fresh = make_scope();
  fresh.restore();
  const bool held = GetParam().still_held;
  EXPECT_EQ(fresh.was_chosen_by_user(notes), held);
  EXPECT_EQ(allows(fresh, notes / "a.md"), held);
  EXPECT_FALSE(fresh.was_chosen_by_user(elsewhere));
  // When Notes has become a link, a path-based grant would now lead here; these checks hold in all
  // four cases.
  EXPECT_FALSE(allows(fresh, elsewhere / "a.md"));
  EXPECT_FALSE(allows(fresh, elsewhere / ".plumea/todos.json"));

  // Chosen again, it is approved again, and that holds across the next start.
  fresh.remember_chosen(notes);
  fresh.allow_directory(notes, true);
  EXPECT_TRUE(fresh.was_chosen_by_user(notes));
  FsScope third = make_scope();
  third.restore();
  EXPECT_TRUE(third.was_chosen_by_user(notes));
}

// The case name becomes part of the test name, which is why the names use only letters and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, ScopeRestartTest, ::testing::ValuesIn(swaps_while_closed),
                         [](const auto& info) { return std::string(info.param.name); });

// A record saved before identities were kept: its folders still hold while their paths
// lead to them without a link, and are dropped once a link stands on the way.
TEST_F(ScopeTest, ARecordWithoutIdentitiesHoldsOnlyWhereNoLinkStandsOnTheWay) {
  fs::path notes = home / "Notes";
  fs::path linked = home / "Linked";
  fs::path elsewhere = home / "elsewhere";
  fs::create_directories(notes);
  fs::create_directories(elsewhere);
  fs::create_directory_symlink(elsewhere, linked);
  // Written by hand with paths only, no device or inode. Both folders are listed as grant and as
  // choice, so the link on the way is all that sets them apart.
  write_file(record(), plumea_lib::Json{{"version", 1},
                                        {"grants", {{{"path", notes.native()}, {"kind", "tree"}},
                                                    {{"path", linked.native()}, {"kind", "tree"}}}},
                                        {"chosen", {notes.native(), linked.native()}}}
                           .dump());
  FsScope scope = make_scope();
  scope.restore();
  EXPECT_TRUE(scope.was_chosen_by_user(notes));
  EXPECT_TRUE(allows(scope, notes / "a.md"));
  EXPECT_FALSE(scope.was_chosen_by_user(linked));
  EXPECT_FALSE(allows(scope, elsewhere / "a.md"));
}

TEST_F(ScopeTest, BrokenRecordStartsEmpty) {
  // Text that does not parse must not stop the start; the scope simply has nothing to restore.
  write_file(record(), "{not json");
  FsScope scope = make_scope();
  scope.restore();
  EXPECT_FALSE(scope.was_chosen_by_user(home.path()));
}

TEST(PathJudgeTest, RefusesAndJudges) {
  TempDir temp;
  fs::create_directories(temp / "real");
  fs::create_directory_symlink(temp / "real", temp / "link");
  fs::create_symlink(temp / "nowhere", temp / "dangling");

  EXPECT_EQ(judge_path("relative/x", std::nullopt).error(), "forbidden path: relative/x");
  EXPECT_EQ(judge_path("/a/../etc/passwd", std::nullopt).error(), "forbidden path: /a/../etc/passwd");
  // The explicit length 4 keeps the zero byte inside the string. Only the first 16 characters are
  // compared, which is exactly the prefix.
  EXPECT_EQ(judge_path(std::string("/a\0b", 4), std::nullopt).error().substr(0, 16), "forbidden path: ");

  auto joined = judge_path("x/y.json", temp / "real");
  ASSERT_TRUE(joined);
  EXPECT_EQ(joined->given, temp / "real/x/y.json");

  auto through = judge_path((temp / "link/new/n.md").native(), std::nullopt);
  ASSERT_TRUE(through);
  EXPECT_EQ(through->given, temp / "link/new/n.md");
  // The part that exists is resolved and the missing rest is appended: link/new/n.md becomes
  // real/new/n.md, while given keeps the path as it was written.
  EXPECT_EQ(through->judged, temp / "real/new/n.md");
  EXPECT_FALSE(through->through_dangling_link);

  auto dangling = judge_path((temp / "dangling/x").native(), std::nullopt);
  ASSERT_TRUE(dangling);
  // Judging succeeds here and only raises this flag, so refusing to create something through such
  // a link is left to the caller.
  EXPECT_TRUE(dangling->through_dangling_link);
}

}  // namespace
}  // namespace plumea::shell
