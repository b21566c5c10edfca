/*
 * Runs the reminder store against real temporary folders: loading, saving and setting an unusable
 * file aside. A load gives either the file's data or the empty store with version 1, and marks as
 * unusable a file that is there but cannot be read or parsed. A save writes `reminders.tmp` in the
 * sidecar folder and renames it over `reminders.json`, so the error text tells which of the two
 * steps failed. Links, FIFOs and folders placed at these names check that neither path leaves the
 * workspace or waits. The system error numbers in the expected texts are those of Linux.
 */
#include "reminders/store.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "../support/fifo.hpp"
#include "helpers.hpp"

namespace plumea_lib::reminders {
namespace {

using testing::LogCapture;
using testing::make_record;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// One file content with its expected result. A null `warning` marks content that must be accepted;
// otherwise `version` and `records` are not looked at and `reason` is.
struct LoadCase {
  const char* name;
  std::string content;
  // Accepted: the version and record count. Refused: the warning's kind and the reader's
  // message before its position.
  std::uint32_t version = 1;
  std::size_t records = 0;
  const char* warning = nullptr;  // "read" or "parse"
  std::string reason = {};
};
// Names the case in test listings (gtest would print its bytes).
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

// Instantiated below under the prefix `Cases`, so these tests run as `Cases/StoreLoading` and stay
// apart from the plain `StoreLoading` tests.
class StoreLoading : public ::testing::TestWithParam<LoadCase> {};

// A complete record on one line with all its keys. It is a plain character pointer, so the cases
// wrap the text before it in `std::string` to join them with `+`.
constexpr auto one_record =
    R"({"id":"l:t","taskId":"t","listId":"l","taskTitle":"T","listTitle":"L","date":"2025-06-01","time":"09:30",)"
    R"("triggerAtUtc":"2025-06-01T07:30:00+00:00","state":"scheduled","deliveredAt":null,"dismissedAt":null,)"
    R"("isOverdueNotice":false})";

// Refusal is all or nothing: the data falls back to the empty store, and exactly one warning names
// the step, the path and the reason.
TEST_P(StoreLoading, TakesTheFileOrFallsBackToTheEmptyStoreWithOneWarning) {
  const auto& c = GetParam();
  TempDir workspace;
  write_file(workspace.store(), c.content);
  // The capture starts after the file is written and before the load, so it holds only what the
  // load logs.
  LogCapture log;
  auto loaded = load_store_checked(workspace.path());
  const auto entries = log.entries();
  if (!c.warning) {
    EXPECT_FALSE(loaded.unusable);
    EXPECT_EQ(loaded.data.version, c.version);
    EXPECT_EQ(loaded.data.reminders.size(), c.records);
    EXPECT_TRUE(entries.empty());
    return;
  }
  EXPECT_TRUE(loaded.unusable);
  // The fallback has version 1 whatever the file said; `positional_too_short` holds a 3 and still
  // ends with 1.
  EXPECT_EQ(loaded.data, (ReminderStoreData{1, {}}));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].level, log::Level::warn);
  EXPECT_EQ(entries[0].target, "plumea_lib::reminders::store");
  const auto prefix = fmt::format("Failed to {} reminders.json at {}: {}", c.warning, workspace.store().string(), c.reason);
  // Only the beginning is compared, because the reader adds its position after the reason. The
  // full message is printed when the test fails.
  EXPECT_EQ(entries[0].message.substr(0, prefix.size()), prefix) << entries[0].message;
}

// Members may stand in any order, unknown ones are skipped, and an array gives version and
// reminders by position. The version must fit 32 unsigned bits: 4294967295 passes and 4294967296
// is refused. Blank lines may follow the value, but other text may not. A byte order mark is valid
// UTF-8 and so fails in the parser, while a lone FF byte already fails in the read step. The last
// argument turns case names into test names, so they must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoreLoading,
    ::testing::Values(
        LoadCase{"records_before_version", R"({"reminders":[],"version":7})", 7, 0},
        LoadCase{"one_record_and_other_member", std::string(R"({"version":0,"other":[{}],"reminders":[)") + one_record + "]}",
                 0, 1},
        LoadCase{"positional", "[3,[]]", 3, 0},
        LoadCase{"trailing_blank_lines", "{\"version\":2,\"reminders\":[]}\n\n\r\n", 2, 0},
        LoadCase{"largest_version", R"({"version":4294967295,"reminders":[]})", 4294967295u, 0},
        LoadCase{"empty_file", "", 1, 0, "parse", "EOF while parsing a value"},
        LoadCase{"white_space_only", " \n\t", 1, 0, "parse", "EOF while parsing a value"},
        LoadCase{"no_members", "{}", 1, 0, "parse", "missing field `version`"},
        LoadCase{"only_version", R"({"version":1})", 1, 0, "parse", "missing field `reminders`"},
        LoadCase{"version_twice", R"({"version":1,"version":1,"reminders":[]})", 1, 0, "parse",
                 "duplicate field `version`"},
        LoadCase{"negative_version", R"({"version":-1,"reminders":[]})", 1, 0, "parse",
                 "invalid value: integer `-1`, expected u32"},
        LoadCase{"version_too_large", R"({"version":4294967296,"reminders":[]})", 1, 0, "parse",
                 "invalid value: integer `4294967296`, expected u32"},
        LoadCase{"fractional_version", R"({"version":1.5,"reminders":[]})", 1, 0, "parse",
                 "invalid type: floating point `1.5`, expected u32"},
        LoadCase{"version_as_text", R"({"version":"1","reminders":[]})", 1, 0, "parse",
                 "invalid type: string \"1\", expected u32"},
        LoadCase{"positional_too_short", "[3]", 1, 0, "parse",
                 "invalid length 1, expected struct ReminderStoreData with 2 elements"},
        LoadCase{"positional_too_long", "[3,[],1]", 1, 0, "parse", "trailing characters"},
        LoadCase{"not_an_object", "true", 1, 0, "parse",
                 "invalid type: boolean `true`, expected struct ReminderStoreData"},
        LoadCase{"text_after_the_object", R"({"version":1,"reminders":[]} x)", 1, 0, "parse", "trailing characters"},
        LoadCase{"one_bad_record_loses_all",
                 std::string(R"({"version":1,"reminders":[)") + one_record + R"(,{"id":"x"}]})", 1, 0, "parse",
                 "missing field `taskId`"},
        LoadCase{"byte_order_mark", "\xEF\xBB\xBF{\"version\":1,\"reminders\":[]}", 1, 0, "parse", "expected value"},
        LoadCase{"not_utf8", "{\"version\":1,\"reminders\":[\"\xFF\"]}", 1, 0, "read",
                 "stream did not contain valid UTF-8"}),
    [](const auto& info) { return std::string(info.param.name); });

// A workspace that never had reminders is normal, so neither a missing folder nor a missing file
// in an existing folder may log anything. Both stages are tried in turn.
TEST(StoreLoading, MissingFileOrSidecarIsTheEmptyStoreWithoutWarning) {
  TempDir workspace;
  LogCapture log;
  EXPECT_EQ(load_store(workspace.path()), (ReminderStoreData{1, {}}));
  std::filesystem::create_directory(workspace.sidecar());
  EXPECT_EQ(load_store(workspace.path()), (ReminderStoreData{1, {}}));
  EXPECT_TRUE(log.entries().empty());
}

// The store is reached through the workspace root, never through a link: neither the
// sidecar folder nor the file itself can lead Plumea to a file outside the workspace.
TEST(StoreLinks, ALinkAtTheStoreIsNeverFollowedAndIsKeptAsideAsUnusable) {
  TempDir workspace;
  TempDir elsewhere;
  const auto outside = elsewhere.path() / "reminders.json";
  // The target is a valid store on purpose: if the link were followed, the load would succeed and
  // the test would notice.
  write_file(outside, "{\"version\": 1, \"reminders\": []}");
  std::filesystem::create_directory(workspace.sidecar());
  std::filesystem::create_symlink(outside, workspace.store());
  LogCapture log;
  EXPECT_TRUE(load_store_checked(workspace.path()).unusable);
  ASSERT_EQ(log.entries().size(), 1u);
  // Error 40 means too many levels of symbolic links, which Linux reports when a link is opened
  // with following switched off.
  EXPECT_NE(log.entries()[0].message.find("(os error 40)"), std::string::npos) << log.entries()[0].message;
  auto kept = keep_unusable_store(workspace.path());
  ASSERT_TRUE(kept) << kept.error();
  // The link itself was renamed, not its target. `is_symlink` looks at the entry without following
  // it.
  EXPECT_TRUE(std::filesystem::is_symlink(kept_store_path(workspace.path())));
  EXPECT_EQ(read_file(outside), "{\"version\": 1, \"reminders\": []}");
}

// Here the folder is the link and the file behind it is an ordinary valid store, so a check of the
// last path component alone would not be enough.
TEST(StoreLinks, ASidecarFolderSwappedForALinkLeadsNoReadOrWriteOutside) {
  TempDir workspace;
  TempDir elsewhere;
  write_file(elsewhere.path() / "reminders.json", "{\"version\": 1, \"reminders\": []}");
  std::filesystem::create_directory_symlink(elsewhere.path(), workspace.sidecar());
  LogCapture log;
  EXPECT_TRUE(load_store_checked(workspace.path()).unusable);
  // The save carries a record, so a write that went through the link would change the outside file
  // and show up in the comparison below.
  auto saved = save_store(workspace.path(), ReminderStoreData{1, {make_record("a", "1", ReminderDeliveryState::scheduled)}});
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "Failed to write temporary reminders file: Too many levels of symbolic links (os error 40)");
  EXPECT_FALSE(std::filesystem::exists(elsewhere.path() / "reminders.tmp"));
  EXPECT_EQ(read_file(elsewhere.path() / "reminders.json"), "{\"version\": 1, \"reminders\": []}");
  auto kept = keep_unusable_store(workspace.path());
  ASSERT_TRUE(kept);
  // Keeping aside succeeds but holds no path: behind a linked folder nothing is moved, and the
  // outside file keeps its name.
  EXPECT_FALSE(*kept);
  EXPECT_TRUE(std::filesystem::exists(elsewhere.path() / "reminders.json"));
}

// Approval loads the store on the main thread: a FIFO there must not hold it.
TEST(StoreLoading, AFifoAtTheStorePathIsUnusableAndNeverBlocksTheLoad) {
  TempDir workspace;
  std::filesystem::create_directories(workspace.sidecar());
  ASSERT_TRUE(plumea_test::make_fifo(workspace.store()));
  LogCapture log;
  // Declared outside the lambda so that the result can be checked after the guarded call.
  LoadedStore loaded;
  // An ordinary open of a FIFO for reading waits until a writer appears, which would hang the
  // test. The helper runs the load and reports whether it came back by itself.
  ASSERT_TRUE(plumea_test::returns_without_blocking(workspace.store(),
                                                    [&] { loaded = load_store_checked(workspace.path()); }))
      << "the load blocked on the FIFO";
  EXPECT_TRUE(loaded.unusable);
  EXPECT_TRUE(loaded.data.reminders.empty());
}

TEST(StoreLoading, FolderAtTheStorePathWarnsOnLoadAndFailsTheSaveAtTheRename) {
  TempDir workspace;
  // The path of the inner folder makes `reminders.json` itself a folder, and one that is not
  // empty.
  std::filesystem::create_directories(workspace.store() / "inside");
  LogCapture log;
  EXPECT_TRUE(load_store_checked(workspace.path()).unusable);
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].message, fmt::format("Failed to read reminders.json at {}: Is a directory (os error 21)",
                                                  workspace.store().string()));
  // The temporary file can still be written beside the folder, so the first step passes and the
  // failure appears only when a file should replace a folder.
  auto saved = save_store(workspace.path(), {});
  ASSERT_FALSE(saved);
  // `rfind` with position 0 tests for a prefix; the system's reason after it is left open.
  EXPECT_EQ(saved.error().rfind("Failed to replace reminders file: ", 0), 0u) << saved.error();
  // Nothing to keep aside: a save can never replace a folder.
  auto kept = keep_unusable_store(workspace.path());
  ASSERT_TRUE(kept);
  EXPECT_FALSE(*kept);
}

// The exact bytes matter to anyone comparing store files. Version 0 is written as given, not
// raised to the 1 of the fallback store.
TEST(StoreSaving, EmptyStoreIsFourLinesWithoutFinalLineBreakAndNoTemporaryLeft) {
  TempDir workspace;
  ASSERT_TRUE(save_store(workspace.path(), ReminderStoreData{0, {}}));
  EXPECT_EQ(read_file(workspace.store()), "{\n  \"version\": 0,\n  \"reminders\": []\n}");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(workspace.sidecar())) {
    names.push_back(entry.path().filename().string());
  }
  // Listing the whole folder proves that the temporary file was renamed and not copied: a leftover
  // would add a second name.
  EXPECT_EQ(names, std::vector<std::string>{"reminders.json"});
}

// Checks the indentation at both ends of the text, then reads it back. The two records differ in
// state, so both a null and a filled delivery time make the round trip.
TEST(StoreSaving, RecordsStandFourAndTheirKeysSixSpacesInAndReadBack) {
  TempDir workspace;
  ReminderStoreData store{7, {make_record("a", "1", ReminderDeliveryState::scheduled),
                              make_record("b", "2", ReminderDeliveryState::delivered)}};
  ASSERT_TRUE(save_store(workspace.path(), store));
  const auto text = read_file(workspace.store());
  EXPECT_TRUE(text.starts_with("{\n  \"version\": 7,\n  \"reminders\": [\n    {\n      \"id\": \"a:1\",\n")) << text;
  EXPECT_TRUE(text.ends_with("\n      \"isOverdueNotice\": false\n    }\n  ]\n}")) << text;
  EXPECT_EQ(load_store(workspace.path()), store);
}

// Only the workspace folder exists at first. The save has to create the sidecar folder before it
// can place the temporary file there.
TEST(StoreSaving, CreatesAMissingSidecarFolder) {
  TempDir workspace;
  ASSERT_TRUE(save_store(workspace.path(), ReminderStoreData{0, {}}));
  EXPECT_TRUE(std::filesystem::is_regular_file(workspace.store()));
}

// A file in the folder's place is not removed to make room. The save stops at its first step, with
// error 20 for a path part that is not a folder.
TEST(StoreSaving, SidecarThatIsAFileFailsAtTheTemporaryFile) {
  TempDir workspace;
  write_file(workspace.sidecar(), "not a folder");
  auto saved = save_store(workspace.path(), {});
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "Failed to write temporary reminders file: Not a directory (os error 20)");
}

TEST(StoreSaving, ReusesALeftoverTemporaryFileButNeverWritesThroughALink) {
  TempDir workspace;
  // The leftover is longer than the 37 bytes of the new store. If the file were reused without
  // being cut to zero length, its tail would remain after the closing brace.
  write_file(workspace.sidecar() / "reminders.tmp", "leftover that is longer than the new store text ...........");
  ASSERT_TRUE(save_store(workspace.path(), ReminderStoreData{0, {}}));
  EXPECT_EQ(read_file(workspace.store()), "{\n  \"version\": 0,\n  \"reminders\": []\n}");

  TempDir elsewhere;
  const auto victim = elsewhere.path() / "victim.txt";
  write_file(victim, "keep me");
  // The first save renamed the temporary file away, so its name is free for the link.
  std::filesystem::create_symlink(victim, workspace.sidecar() / "reminders.tmp");
  auto saved = save_store(workspace.path(), ReminderStoreData{1, {}});
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "Failed to write temporary reminders file: Too many levels of symbolic links (os error 40)");
  // The refusal must come before the target is truncated; an error after opening it for writing
  // could already have emptied it.
  EXPECT_EQ(read_file(victim), "keep me");
}

// Saving runs on the main thread: a FIFO at the temporary name must fail the save at
// once, never wait for a reader, and stay as it was.
TEST(StoreSaving, AFifoAtTheTemporaryNameFailsTheSaveWithoutBlocking) {
  TempDir workspace;
  std::filesystem::create_directories(workspace.sidecar());
  const auto temporary = workspace.sidecar() / "reminders.tmp";
  // Opening a FIFO for writing normally waits for a reader, and none is there.
  ASSERT_TRUE(plumea_test::make_fifo(temporary));
  Result<void> saved;
  ASSERT_TRUE(plumea_test::writes_without_blocking(
      temporary, [&] { saved = save_store(workspace.path(), ReminderStoreData{1, {}}); }))
      << "the save blocked on the FIFO";
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "Failed to write temporary reminders file: Invalid argument (os error 22)");
  // The FIFO is neither deleted nor renamed over the store, and the store file does not come into
  // being.
  EXPECT_TRUE(std::filesystem::is_fifo(temporary));
  EXPECT_FALSE(std::filesystem::exists(workspace.store()));
}

// Only one kept file exists at a time: the rename replaces the older copy.
TEST(StoreKeeping, MovesTheUnreadableFileAsideReplacingAnOlderOne) {
  TempDir workspace;
  // Writing the older copy also creates the sidecar folder, because `write_file` makes the parent
  // folders.
  write_file(kept_store_path(workspace.path()), "older");
  write_file(workspace.store(), "{broken");
  auto kept = keep_unusable_store(workspace.path());
  ASSERT_TRUE(kept) << kept.error();
  // On success the new path is handed back, in contrast to the empty result when there was nothing
  // to move.
  EXPECT_EQ(*kept, kept_store_path(workspace.path()));
  EXPECT_EQ(read_file(kept_store_path(workspace.path())), "{broken");
  // With the name free again, the next load finds no file and starts from the empty store without
  // a warning, and a later save cannot overwrite the broken text.
  EXPECT_FALSE(std::filesystem::exists(workspace.store()));
}

}  // namespace
}  // namespace plumea_lib::reminders
