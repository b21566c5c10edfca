// Names that are not UTF-8, and the valid names that look like them once decoded,
// side by side in one folder: each is listed under its own label, and that label
// reads, saves, renames and deletes that file and no other.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "temp_workspace.hpp"
#include "workspace/dirs.hpp"
#include "workspace/files.hpp"
#include "workspace/note_batch.hpp"
#include "workspace/text.hpp"

namespace plumea_lib::workspace {
namespace {

using plumea_test::read_file;
using plumea_test::TempDir;
using plumea_test::write_file;

// The label text of one escaped byte: U+10FE00 + byte.
std::string escaped(unsigned char byte) {
  const char32_t code = 0x10FE00 + byte;
  return {static_cast<char>(0xF0 | (code >> 18)), static_cast<char>(0x80 | ((code >> 12) & 0x3F)),
          static_cast<char>(0x80 | ((code >> 6) & 0x3F)), static_cast<char>(0x80 | (code & 0x3F))};
}

struct ByteName {
  const char* test_name;
  std::string bytes;  // the name on disk
  std::string label;  // what the scan lists it as
};

void PrintTo(const ByteName& name, std::ostream* out) { *out << name.test_name; }

const std::vector<ByteName>& byte_names() {
  static const std::vector<ByteName> names = {
      {"Latin1", "caf\xE9.md", "caf" + escaped(0xE9) + ".md"},
      {"OtherLatin1", "caf\xE8.md", "caf" + escaped(0xE8) + ".md"},
      {"Utf8", "caf\xC3\xA9.md", "caf\xC3\xA9.md"},
      {"RealReplacementCharacter", "caf\xEF\xBF\xBD.md", "caf\xEF\xBF\xBD.md"},
      {"HoldsAnEscapeCharacter", "caf\xF4\x8F\xBB\xA9.md",
       "caf" + escaped(0xF4) + escaped(0x8F) + escaped(0xBB) + escaped(0xA9) + ".md"},
      {"PrivateUseBesideTheEscapes", "caf\xF4\x8F\xB9\xBF.md", "caf\xF4\x8F\xB9\xBF.md"},
      {"NoValidByte", "\xFF\xFE.md", escaped(0xFF) + escaped(0xFE) + ".md"},
      {"TruncatedSequence", "trunc\xE2\x82.md", "trunc" + escaped(0xE2) + escaped(0x82) + ".md"},
      {"Surrogate", "sur\xED\xA0\x80.md", "sur" + escaped(0xED) + escaped(0xA0) + escaped(0x80) + ".md"},
      {"InAFolderNotUtf8", "d\xE9/n.md", "d" + escaped(0xE9) + "/n.md"},
      {"InAFolderLookingAlike", "d\xC3\xA9/n.md", "d\xC3\xA9/n.md"},
  };
  return names;
}

const ScopeCheck allow_all = [](const fs::path&) { return true; };

class ByteNameTest : public ::testing::TestWithParam<ByteName> {
 protected:
  void SetUp() override {
    for (const auto& name : byte_names()) write_file(root() / name.bytes, contents_of(name));
  }
  fs::path root() const { return temp.path(); }
  static std::string contents_of(const ByteName& name) { return std::string("note ") + name.test_name; }

  // Every other file still holds what it held.
  void expect_others_untouched(const ByteName& self) {
    for (const auto& other : byte_names()) {
      if (other.bytes == self.bytes) continue;
      SCOPED_TRACE(other.test_name);
      EXPECT_EQ(read_file(root() / other.bytes), contents_of(other));
    }
  }

  TempDir temp;
};

TEST_P(ByteNameTest, TheScanListsItOnceUnderItsOwnLabel) {
  auto scan = scan_notes(root(), allow_all).value();
  std::set<std::string> labels(scan.files.begin(), scan.files.end());
  EXPECT_EQ(labels.size(), byte_names().size());  // no two names share a label
  EXPECT_EQ(labels.count(GetParam().label), 1u);
}

TEST_P(ByteNameTest, ItsLabelReadsThatFile) {
  const auto& name = GetParam();
  auto read = read_note(root(), name.label, allow_all);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->text, contents_of(name));
  EXPECT_EQ(note_revision(root(), name.label).value(), revision_of(root() / name.bytes).value());
  auto batch = read_notes(root(), {name.label}, allow_all);
  ASSERT_TRUE(batch.at(0));
  EXPECT_EQ(batch[0]->text, contents_of(name));
}

TEST_P(ByteNameTest, ASaveWritesThatFileAndRepliesWithItsLabel) {
  const auto& name = GetParam();
  auto written = write_note(root(), name.label, "saved", revision_of(root() / name.bytes).value());
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(written->path, name.label);
  EXPECT_EQ(read_file(root() / name.bytes), "saved");
  expect_others_untouched(name);
  // Nothing new beside the notes: the save replaced the file it names.
  auto scan = scan_notes(root(), allow_all).value();
  EXPECT_EQ(scan.files.size(), byte_names().size());
}

TEST_P(ByteNameTest, RenameAndDeleteActOnThatFile) {
  const auto& name = GetParam();
  auto renamed = rename_entry(root(), name.label, "renamed.md");
  ASSERT_TRUE(renamed) << renamed.error();
  const fs::path folder = fs::path(name.bytes).parent_path();
  EXPECT_EQ(read_file(root() / folder / "renamed.md"), contents_of(name));
  EXPECT_FALSE(fs::exists(root() / name.bytes));
  expect_others_untouched(name);

  // And back, by the label it had: the rename decodes its new name like any label piece.
  const std::string base = name.label.substr(name.label.rfind('/') + 1);
  ASSERT_EQ(rename_entry(root(), *renamed, base).value(), name.label);
  ASSERT_TRUE(delete_entry(root(), name.label));
  EXPECT_FALSE(fs::exists(root() / name.bytes));
  expect_others_untouched(name);
}

INSTANTIATE_TEST_SUITE_P(Names, ByteNameTest, ::testing::ValuesIn(byte_names()),
                         [](const auto& info) { return std::string(info.param.test_name); });

// Texts that are no name's label: escapes spelling a character the label would carry as
// itself, an escape cut short, and bytes that are not UTF-8 at all.
TEST(ByteNameRefusalTest, TextsThatAreNoLabelAreRefusedAndReachNothing) {
  TempDir temp;
  write_file(temp / "caf\xC3\xA9.md", "utf-8");
  const std::string refused[] = {
      "caf" + escaped(0xC3) + escaped(0xA9) + ".md",  // a second text for café.md
      "caf" + escaped(0xE9).substr(0, 3) + ".md",
      "caf\xE9.md",
  };
  for (const auto& label : refused) {
    SCOPED_TRACE(testing::PrintToString(label));
    EXPECT_EQ(read_note(temp.path(), label, allow_all).error(), "Path contains an invalid character.");
    EXPECT_EQ(write_note(temp.path(), label, "x", std::nullopt).error(), "Path contains an invalid character.");
  }
  EXPECT_EQ(read_file(temp / "caf\xC3\xA9.md"), "utf-8");
  EXPECT_EQ(plumea_test::entry_count(temp.path()), 1u);
}

}  // namespace
}  // namespace plumea_lib::workspace
