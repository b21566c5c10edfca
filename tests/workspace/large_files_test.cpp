// A file too large to read whole fails on its own, with a message that names it and its
// size, before anything is allocated for it; the other notes of a batch still load.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "temp_workspace.hpp"
#include "workspace/data_files.hpp"
#include "workspace/note_batch.hpp"
#include "workspace/rooted.hpp"
#include "workspace/sys.hpp"

namespace plumea_lib::workspace {
namespace {

using plumea_test::TempDir;
using plumea_test::write_file;

// A scope check that accepts any path, so the failures below come from the size and not from the
// scope.
bool anywhere(const fs::path&) { return true; }

// 2 to the power of 40 bytes, which the messages show as "1.0 TiB".
constexpr std::uint64_t one_tebibyte = 1ull << 40;

// A sparse file of the given size: it takes no room on disk.
bool make_sparse(const fs::path& path, std::uint64_t size) {
  fs::create_directories(path.parent_path());
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // ftruncate sets the length without writing data. It fails where the file system does not allow
  // such a size; the outcome is kept so that the descriptor is closed either way.
  bool made = ::ftruncate(fd, static_cast<off_t>(size)) == 0;
  ::close(fd);
  return made;
}

class LargeFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(temp / "a.md", "# A\n");
    write_file(temp / "b.md", "# B\n");
    // A skip in SetUp keeps the test body from running, so a file system without room for such
    // lengths does not count as a failure.
    if (!make_sparse(temp / "huge.md", one_tebibyte)) GTEST_SKIP() << "no sparse files of a tebibyte here";
  }
  TempDir temp;
};

TEST_F(LargeFiles, AHugeNoteFailsAloneInItsBatch) {
  auto outcomes = read_notes(temp.path(), {"a.md", "huge.md", "b.md"}, anywhere);
  // There is one outcome per label, in the order asked for, with the failure sitting in the middle
  // so that the note after it is checked too.
  ASSERT_EQ(outcomes.size(), 3u);
  ASSERT_TRUE(outcomes[0]) << outcomes[0].error();
  EXPECT_EQ(outcomes[0]->text, "# A\n");
  ASSERT_FALSE(outcomes[1]);
  EXPECT_EQ(outcomes[1].error(), (temp / "huge.md").string() + " is too large to open in Plumea (1.0 TiB).");
  ASSERT_TRUE(outcomes[2]) << outcomes[2].error();
  EXPECT_EQ(outcomes[2]->text, "# B\n");
}

TEST_F(LargeFiles, EveryReadRefusesAHugeFile) {
  const std::string message = (temp / "huge.md").string() + " is too large to open in Plumea (1.0 TiB).";
  EXPECT_EQ(read_note(temp.path(), "huge.md", anywhere).error(), message);

  ASSERT_TRUE(make_sparse(temp / ".plumea/todos.json", one_tebibyte));
  EXPECT_EQ(read_data_file(temp.path(), ".plumea/todos.json", anywhere).error(),
            (temp / ".plumea/todos.json").string() + " is too large to open in Plumea (1.0 TiB).");

  auto dir = RootedDir::open(temp.path());
  ASSERT_TRUE(dir);
  auto bytes = dir->read_file("huge.md");
  ASSERT_FALSE(bytes);
  // The lower-level readers, by folder descriptor and by path, report the bare error number EFBIG.
  // The sentence with name and size appears in the note and data file reads above.
  EXPECT_EQ(bytes.error(), EFBIG);
  auto by_path = sys::read_file(temp / "huge.md");
  ASSERT_FALSE(by_path);
  EXPECT_EQ(by_path.error(), EFBIG);
}

// The limit is inclusive. One byte more is refused although its size, rounded to one decimal, is
// still shown as "64.0 MiB".
TEST(FileSizeLimit, ANoteAtTheLimitIsReadAndOneByteMoreIsNot) {
  TempDir temp;
  ASSERT_TRUE(make_sparse(temp / "limit.md", sys::max_file_bytes));
  ASSERT_TRUE(make_sparse(temp / "over.md", sys::max_file_bytes + 1));
  auto outcomes = read_notes(temp.path(), {"limit.md", "over.md"}, anywhere);
  ASSERT_TRUE(outcomes[0]) << outcomes[0].error();
  EXPECT_EQ(outcomes[0]->text.size(), sys::max_file_bytes);
  ASSERT_FALSE(outcomes[1]);
  EXPECT_EQ(outcomes[1].error(), (temp / "over.md").string() + " is too large to open in Plumea (64.0 MiB).");
}

TEST(FileSizeLimit, SizesAreShownInBinaryUnits) {
  EXPECT_EQ(sys::too_large_message("/w/n.md", 900), "/w/n.md is too large to open in Plumea (900 bytes).");
  // 3 shifted left by 29 is 1,610,612,736 bytes, or 1.5 times 2 to the power of 30. Sizes below
  // 1024, like the 900 above, are given in plain bytes.
  EXPECT_EQ(sys::too_large_message("/w/n.md", 3ull << 29), "/w/n.md is too large to open in Plumea (1.5 GiB).");
}

}  // namespace
}  // namespace plumea_lib::workspace
