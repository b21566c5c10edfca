// Paths longer than the system takes, or with a name longer than a name may be, are
// refused at once with a message that says so, before anything walks them.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "fake_app.hpp"
#include "temp_workspace.hpp"
#include "workspace/commands.hpp"
#include "workspace/guard.hpp"
#include "workspace/note_batch.hpp"
#include "workspace/path_limits.hpp"

namespace plumea_lib::workspace {
namespace {

using plumea_test::FakeApp;
using plumea_test::TempDir;

// A scope that accepts every path, so a refusal in these tests cannot come from the scope check.
bool anywhere(const fs::path&) { return true; }

// "a/a/…/nnnn{ending}", exactly `bytes` long.
std::string deep_path(std::size_t bytes, std::string_view ending = ".md") {
  std::string path;
  while (path.size() + 2 + 8 + ending.size() <= bytes) path += "a/";
  // The loop stops with room for 8 or 9 letters: for 4095 bytes and \".md\" it leaves 4084 bytes
  // of folders, then 8 letters and the ending. Each name stays far below the name limit, so only
  // the total length can be at fault. bytes must be at least the length of the ending, or the
  // unsigned subtraction wraps.
  path += std::string(bytes - path.size() - ending.size(), 'n');
  path += ending;
  return path;
}

std::string too_long(std::size_t bytes) {
  return "The path is too long: " + std::to_string(bytes) + " bytes, where the system takes at most 4095.";
}

// Turns success into a text of its own, so a command that wrongly accepts a path fails the
// comparison with a readable difference.
template <class T>
std::string refusal(const Result<T>& result) {
  return result ? std::string("succeeded") : result.error();
}

// One way into the workspace code that takes a path. The ending suits the kind of entry the
// command handles, and run returns the refusal as text so that commands with different result
// types fit one table.
struct Command {
  const char* name;
  const char* ending;  // of the file named
  std::function<std::string(const ApprovedWorkspace& workspace, const fs::path& root, const std::string& path)> run;
};
void PrintTo(const Command& c, std::ostream* os) { *os << c.name; }

class LongPaths : public ::testing::TestWithParam<std::tuple<Command, std::size_t>> {
 protected:
  // A fatal failure here makes the framework skip the test body, so no command runs on a workspace
  // that was not approved.
  void SetUp() override {
    app.chosen.insert(temp.path());
    ASSERT_TRUE(approve_workspace(app, workspace, temp.path().string()));
    // Gives the move an existing source and the batch read a note that succeeds.
    plumea_test::write_file(temp / "note.md", "# Note\n");
  }
  TempDir temp;
  FakeApp app;
  ApprovedWorkspace workspace;
};

TEST_P(LongPaths, AreRefusedAtOnceWithTheirLength) {
  const auto& [command, bytes] = GetParam();
  const std::string path = deep_path(bytes, command.ending);
  ASSERT_EQ(path.size(), bytes);
  EXPECT_EQ(command.run(workspace, temp.path(), path), too_long(bytes));
  // The long path begins with the folder a, so a command that created folders before checking the
  // length would leave it behind.
  EXPECT_FALSE(fs::exists(temp / "a"));
}

const Command commands[] = {
    {"WriteNote", ".md",
     [](const ApprovedWorkspace& w, const fs::path&, const std::string& p) {
       return refusal(write_workspace_note(w, p, "x", std::nullopt));
     }},
    {"NoteRevision", ".md",
     [](const ApprovedWorkspace& w, const fs::path&, const std::string& p) {
       return refusal(workspace_note_revision(w, p));
     }},
    {"CreateDirectory", "",
     [](const ApprovedWorkspace& w, const fs::path&, const std::string& p) {
       return refusal(create_workspace_directory(w, p));
     }},
    {"Delete", ".md",
     [](const ApprovedWorkspace& w, const fs::path&, const std::string& p) {
       return refusal(delete_workspace_entry(w, p));
     }},
    {"MoveInto", "",
     [](const ApprovedWorkspace& w, const fs::path&, const std::string& p) {
       // The source exists, which leaves the target as the only reason to refuse.
       return refusal(move_workspace_entry(w, "note.md", p));
     }},
    {"WriteDataFile", ".json",
     [](const ApprovedWorkspace& w, const fs::path& root, const std::string& p) {
       return refusal(write_workspace_file(w, root, p, "{}", std::nullopt, anywhere));
     }},
    {"ReadNote", ".md",
     [](const ApprovedWorkspace&, const fs::path& root, const std::string& p) {
       return refusal(read_note(root, p, anywhere));
     }},
    {"ReadNoteInABatch", ".md",
     [](const ApprovedWorkspace&, const fs::path& root, const std::string& p) {
       // The short note must still be read: one path that is too long fails alone and not the
       // whole batch.
       auto outcomes = read_notes(root, {"note.md", p}, anywhere);
       if (!outcomes.at(0)) return "the other note failed: " + outcomes[0].error();
       return refusal(outcomes.at(1));
     }},
};

// Every command runs with both lengths, giving 16 tests with names such as WriteNote_24KiB and
// WriteNote_1024KiB.
INSTANTIATE_TEST_SUITE_P(Commands, LongPaths,
                         ::testing::Combine(::testing::ValuesIn(commands),
                                            ::testing::Values(std::size_t{24 * 1024}, std::size_t{1024 * 1024})),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::to_string(std::get<1>(info.param) / 1024) + "KiB";
                         });

TEST(PathLimits, ANameLongerThanTheSystemTakesIsRefusedAndOneAtTheLimitIsNot) {
  TempDir temp;
  const std::string longest(255, 'n');
  auto fits = resolve_within(temp.path(), "folder/" + longest);
  ASSERT_TRUE(fits) << fits.error();
  EXPECT_EQ(*fits, temp / "folder" / longest);
  // The 256-byte name is a folder in the middle of the path, which shows that the limit holds for
  // more than the last name.
  EXPECT_EQ(resolve_within(temp.path(), "folder/" + longest + "n/x.md").error(),
            "A name in the path is too long: 256 bytes, where the system takes at most 255.");
}

TEST(PathLimits, APathJustBelowTheLimitIsJudgedAsAnyOther) {
  TempDir temp;
  const std::string path = deep_path(4095);
  // The limit counts the path as given, before it is joined to the root: these 4095 bytes resolve
  // although the joined path is longer. None of the folders exist, and resolving does not need
  // them to.
  auto resolved = resolve_within(temp.path(), path);
  ASSERT_TRUE(resolved) << resolved.error();
  EXPECT_EQ(*resolved, temp / path);
  EXPECT_EQ(resolve_within(temp.path(), deep_path(4096)).error(), too_long(4096));
}

// The deepest existing ancestor is found however deep the missing part goes, and a
// file on the way ends the existing part as a missing folder would.
TEST(PathLimits, TheExistingPartOfAPathIsFoundAtAnyDepth) {
  TempDir temp;
  fs::create_directories(temp / "a/b/c");
  plumea_test::write_file(temp / "a/b/file", "x");
  const std::vector<std::string> names{"a", "b", "c", "d", "e"};
  EXPECT_EQ(existing_prefix(temp.path(), names), 3u);
  // The file counts as an existing name, so a, b and file give 3, and the search ends there
  // because nothing can lie below a file.
  EXPECT_EQ(existing_prefix(temp.path(), {"a", "b", "file", "x"}), 3u);
  EXPECT_EQ(existing_prefix(temp.path(), {"missing", "b"}), 0u);
  EXPECT_EQ(existing_prefix(temp.path(), {}), 0u);
  // A missing root gives no value at all, which keeps it apart from the 0 of an existing root that
  // holds none of the names.
  EXPECT_EQ(existing_prefix(temp / "gone", names), std::nullopt);
}

}  // namespace
}  // namespace plumea_lib::workspace
