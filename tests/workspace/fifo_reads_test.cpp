// A FIFO planted where a file is read must never hold the reader: every read opens
// without blocking and refuses what is not a regular file.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "../support/fifo.hpp"
#include "temp_workspace.hpp"
#include "workspace/data_files.hpp"
#include "workspace/note_batch.hpp"
#include "workspace/rooted.hpp"
#include "workspace/sys.hpp"

namespace plumea_lib::workspace {
namespace {

using plumea_test::returns_without_blocking;
using plumea_test::TempDir;

// Approves whatever path it is given, so a refusal in these tests can come only from the read
// itself and not from the access check.
bool anywhere(const fs::path&) { return true; }

struct FifoRead {
  const char* name;
  const char* relative;  // where the FIFO is planted
  // Reads it; answers the failure text, or "read" when the read went through.
  std::function<std::string(const fs::path& root)> read;
};
void PrintTo(const FifoRead& c, std::ostream* os) { *os << c.name; }

// The two overloads bring both error kinds to plain text: a Result already carries a message,
// while a SysResult carries a code that error_text must spell out. One assertion can then serve
// every site.
template <class T>
std::string outcome(const Result<T>& result) {
  return result ? std::string("read") : result.error();
}
template <class T>
std::string outcome(const sys::SysResult<T>& result) {
  return result ? std::string("read") : sys::error_text(result.error());
}

// The text of EINVAL. It is compared as an ending because a site may put its own words and the
// path before it.
const std::string invalid = "Invalid argument (os error 22)";

class FifoReads : public ::testing::TestWithParam<FifoRead> {};

TEST_P(FifoReads, ReturnAtOnceAndRefuseTheFifo) {
  TempDir temp;
  const fs::path fifo = temp / GetParam().relative;
  // Making a FIFO does not create its parent folders, so they must exist first.
  fs::create_directories(fifo.parent_path());
  ASSERT_TRUE(plumea_test::make_fifo(fifo));
  std::string failure;
  // The read runs inside the helper and stores its text by reference. If it never stored one,
  // failure would stay empty and the ending check below would fail.
  ASSERT_TRUE(returns_without_blocking(fifo, [&] { failure = GetParam().read(temp.path()); }))
      << "the read blocked on the FIFO";
  EXPECT_NE(failure, "read");
  EXPECT_TRUE(failure.ends_with(invalid)) << failure;
}

// Each site reads the very path where its FIFO is planted; the batch read takes the first result,
// as it asks for one note.
INSTANTIATE_TEST_SUITE_P(
    Sites, FifoReads,
    ::testing::Values(
        FifoRead{"RootedRead", "a/file.txt",
                 [](const fs::path& root) { return outcome(RootedDir::open(root)->read_file("a/file.txt")); }},
        FifoRead{"PathRead", "a/file.txt",
                 [](const fs::path& root) { return outcome(sys::read_file(root / "a/file.txt")); }},
        FifoRead{"Note", "a/note.md",
                 [](const fs::path& root) { return outcome(read_note(root, "a/note.md", anywhere)); }},
        FifoRead{"NoteInABatch", "a/note.md",
                 [](const fs::path& root) { return outcome(read_notes(root, {"a/note.md"}, anywhere).at(0)); }},
        FifoRead{"DataFile", ".plumea/todos.json",
                 [](const fs::path& root) { return outcome(read_data_file(root, ".plumea/todos.json", anywhere)); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace plumea_lib::workspace
