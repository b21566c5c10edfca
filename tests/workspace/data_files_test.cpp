/*
 * Reads and writes the *.json data files of a workspace directly, without the command layer above
 * them. A write passes checks on the path, the name, the page's scope and the expected revision
 * before it replaces the file; a read returns the text with the revision to hand to the next
 * write. The refusal table pins each message and shows that nothing on disk changes, and the later
 * tests follow a file through create, read, replace and forced write.
 */
#include "workspace/data_files.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "temp_workspace.hpp"
#include "workspace/files.hpp"

namespace plumea_lib::workspace {
namespace {

using plumea_test::entry_count;
using plumea_test::read_file;
using plumea_test::TempDir;
using plumea_test::write_file;

// A page scope that allows every path, for tests about the other rules.
bool anywhere(const fs::path&) { return true; }

class DataFileTest : public ::testing::Test {
 protected:
  fs::path root() const { return temp.path(); }
  // Taken from the file on disk, so it checks the revision a command reports against an
  // independent value.
  std::string revision(const std::string& rel) const { return revision_of(root() / rel).value(); }

  TempDir temp;
};

// A plain TEST, as the rule looks at the name alone and needs no folder.
TEST(DataFileRuleTest, OnlyJsonNames) {
  const std::pair<const char*, bool> cases[] = {
      {"todos.json", true}, {"a.b.json", true},   {".json", false},          {"todos.JSON", false},
      {"todos", false},     {"plan.md", false},   {"todos.json.bak", false}, {"todos.jsonl", false},
  };
  for (const auto& [name, accepted] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(is_data_file_name(name), accepted);
  }
}

struct DataRefusalCase {
  const char* name;
  const char* relative;
  // std::nullopt asks for no comparison, which leaves the path or the name as the only ground for
  // a refusal.
  std::optional<std::string> expected_revision;
  // A function of the root, since some messages contain the full path and the temporary directory
  // is known only at run time.
  std::string (*error)(const fs::path& root);
};

void PrintTo(const DataRefusalCase& c, std::ostream* os) { *os << c.name; }

class DataFileRefusalTest : public DataFileTest, public ::testing::WithParamInterface<DataRefusalCase> {};

// Every refusal leaves the other side's file and the folders exactly as they were.
TEST_P(DataFileRefusalTest, RefusesAndWritesNothing) {
  write_file(root() / ".plumea/todos.json", "theirs");
  fs::create_directories(root() / ".plumea/backups");
  // A folder with a valid data file name, for the case where the name passes and the kind of entry
  // does not.
  fs::create_directories(root() / "folder.json");
  // The state is recorded after all the setup and before the write, so any difference later comes
  // from the refused call.
  const auto before = revision(".plumea/todos.json");
  const auto root_entries = entry_count(root());
  const auto sidecar_entries = entry_count(root() / ".plumea");

  auto written = write_data_file(root(), GetParam().relative, "mine", GetParam().expected_revision, anywhere);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), GetParam().error(root()));
  EXPECT_EQ(read_file(root() / ".plumea/todos.json"), "theirs");
  EXPECT_EQ(revision(".plumea/todos.json"), before);
  // Counting entries catches what a look at the one file would miss: a temporary file, a conflict
  // copy or a parent folder made too early.
  EXPECT_EQ(entry_count(root()), root_entries);
  EXPECT_EQ(entry_count(root() / ".plumea"), sidecar_entries);
  EXPECT_EQ(entry_count(root() / ".plumea/backups"), 0u);
}

// Makes the lambdas below return std::string. One that returned a bare literal would not convert
// to the function pointer in the table.
std::string text(const char* message) { return message; }

const DataRefusalCase data_refusal_cases[] = {
    {"Root", "", std::nullopt, [](const fs::path&) { return text("The workspace root cannot be changed from inside Plumea."); }},
    {"Backups", ".plumea/backups/todos.json", std::nullopt,
     [](const fs::path&) { return text(".plumea holds Plumea's own files and cannot be changed here."); }},
    {"Media", ".plumea/media/x.json", std::nullopt,
     [](const fs::path&) { return text(".plumea holds Plumea's own files and cannot be changed here."); }},
    {"NotJson", "plan.md", std::nullopt, [](const fs::path&) { return text("Plumea keeps its data only in files named *.json."); }},
    {"SidecarItself", ".plumea", std::nullopt,
     [](const fs::path&) { return text(".plumea holds Plumea's own files and cannot be changed here."); }},
    {"Folder", "folder.json", std::nullopt, [](const fs::path& r) { return (r / "folder.json").string() + " is a folder."; }},
    {"DotDot", "../x.json", std::nullopt, [](const fs::path&) { return text(R"(Path may not contain "..".)"); }},
    {"StaleRevision", ".plumea/todos.json", "1-6-1",
     [](const fs::path&) { return text(".plumea/todos.json changed outside Plumea since it was opened."); }},
    {"MustNotExistButDoes", ".plumea/todos.json", "",
     [](const fs::path&) { return text(".plumea/todos.json changed outside Plumea since it was opened."); }},
    {"RemovedSinceRead", "data/notes/tags.json", "1-2-3",
     [](const fs::path&) { return text("data/notes/tags.json was removed outside Plumea since it was opened."); }},
};

// The case name becomes the end of the test name, so it has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Table, DataFileRefusalTest, ::testing::ValuesIn(data_refusal_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// What the page does: read the text with its revision, write expecting it. The
// revision read is the one the write reports, and no backup is made.
TEST_F(DataFileTest, WritesAgainstTheRevisionItReadWithoutABackup) {
  // A missing file is a success without a value, not an error, so the page can tell it from a
  // failed read.
  EXPECT_EQ(read_data_file(root(), "data/notes/tags.json", anywhere).value(), std::nullopt);
  auto created = write_data_file(root(), "data/notes/tags.json", "[1]", std::string(), anywhere);
  ASSERT_TRUE(created) << created.error();
  EXPECT_EQ(created->path, "data/notes/tags.json");
  // Set by hand between the two writes, to see whether the mode survives a replacement.
  fs::permissions(root() / "data/notes/tags.json", fs::perms(0640));

  auto read = read_data_file(root(), "data/notes/tags.json", anywhere);
  // Two questions in one: did the read succeed, and was there a file. The message tells which one
  // failed.
  ASSERT_TRUE(read && *read) << (read ? "missing" : read.error());
  EXPECT_EQ((*read)->text, "[1]");
  EXPECT_EQ((*read)->revision, revision("data/notes/tags.json"));

  // The leading "./" must lead to the same file, or the revision just read would not match
  // anything.
  auto replaced = write_data_file(root(), "./data/notes/tags.json", "[1,2]", (*read)->revision, anywhere);
  ASSERT_TRUE(replaced) << replaced.error();
  EXPECT_EQ(replaced->revision, revision("data/notes/tags.json"));
  EXPECT_EQ(read_file(root() / "data/notes/tags.json"), "[1,2]");
  // Replacing a file must not fall back to the default mode of a new one.
  EXPECT_EQ(fs::status(root() / "data/notes/tags.json").permissions(), fs::perms(0640));
  EXPECT_EQ(entry_count(root() / "data/notes"), 1u);  // no temporary file, no conflict copy
  EXPECT_FALSE(fs::exists(root() / ".plumea/backups"));

  // Without an expected revision the write goes through whatever the file holds.
  auto forced = write_data_file(root(), "data/notes/tags.json", "[3]", std::nullopt, anywhere);
  ASSERT_TRUE(forced) << forced.error();
  EXPECT_EQ(read_file(root() / "data/notes/tags.json"), "[3]");
}

TEST_F(DataFileTest, ReadRefusesWhatThePageMustNotParseOrReach) {
  // The byte FF occurs nowhere in valid UTF-8, so the file cannot be passed on as text.
  write_file(root() / ".plumea/broken.json", std::string("[\"\xFF\"]"));
  write_file(root() / ".plumea/backups/n.json", "[]");
  write_file(root() / "hidden.json", "[]");
  fs::create_directories(root() / "folder.json");
  // Refuses a single path, which shows that the scope is asked about the full path and not the
  // relative one.
  auto outside_scope = [&](const fs::path& path) { return path != root() / "hidden.json"; };

  EXPECT_EQ(read_data_file(root(), ".plumea/broken.json", anywhere).error(),
            "Unable to read " + (root() / ".plumea/broken.json").string() + ": the file is not UTF-8 text.");
  // Reading follows the same sidecar rule as writing, down to the wording of the message.
  EXPECT_EQ(read_data_file(root(), ".plumea/backups/n.json", anywhere).error(),
            ".plumea holds Plumea's own files and cannot be changed here.");
  EXPECT_EQ(read_data_file(root(), "folder.json", anywhere).error(), (root() / "folder.json").string() + " is a folder.");
  EXPECT_EQ(read_data_file(root(), "hidden.json", outside_scope).error(),
            "forbidden path: " + (root() / "hidden.json").string());
}

// A link at the data file that leads out of the workspace is refused by the guard,
// never read or written through.
TEST_F(DataFileTest, LinkLeadingOutsideIsNeitherReadNorWritten) {
  TempDir outside;
  write_file(outside / "victim.json", "precious");
  fs::create_directories(root() / ".plumea");
  // The link sits where a data file may be and has a valid name, so only its target can be the
  // reason to refuse.
  fs::create_symlink(outside / "victim.json", root() / ".plumea/todos.json");
  EXPECT_EQ(read_data_file(root(), ".plumea/todos.json", anywhere).error(), "Path escapes the workspace root.");
  // No revision is expected, so a mismatch cannot be what stops the write.
  EXPECT_EQ(write_data_file(root(), ".plumea/todos.json", "mine", std::nullopt, anywhere).error(),
            "Path escapes the workspace root.");
  EXPECT_EQ(read_file(outside / "victim.json"), "precious");
}

}  // namespace
}  // namespace plumea_lib::workspace
