// Saving image bytes: scope check, folders, replacement by rename, links at the target.
#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

#include "openai/commands.hpp"
#include "test_support.hpp"

namespace {

using namespace plumea_lib::openai;
using plumea_test::FakeApp;
using plumea_test::TempDir;
namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, the same as a file with no bytes in it.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Only `scope` is ever granted, and `outside` is left uncreated so that a test can check that it
// stays missing. `temp` is declared first because the app and both paths are built from it.
class SaveImage : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(scope);
    app.allowed.push_back(scope);
  }
  TempDir temp;
  FakeApp app{temp.path()};
  fs::path scope = temp.path() / "workspace";
  fs::path outside = temp.path() / "outside";
};

TEST_F(SaveImage, WritesIntoMissingFoldersAndRepliesThePath) {
  const auto path = (scope / "media" / "2026" / "fox.png").string();
  // The eight base64 characters end in one `=`, so they decode to five bytes, "hello".
  auto saved = commands::save_image(app, path, "aGVsbG8=");
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(*saved, path);
  EXPECT_EQ(read_file(path), "hello");
  // A single entry in the folder means that no temporary file stays behind next to the image.
  EXPECT_EQ(std::distance(fs::directory_iterator(scope / "media" / "2026"), fs::directory_iterator()), 1);

  // Empty base64 is valid input that decodes to zero bytes, so the save succeeds instead of being
  // refused as bad data.
  ASSERT_TRUE(commands::save_image(app, path, ""));  // replaced, now empty
  EXPECT_EQ(read_file(path), "");
}

TEST_F(SaveImage, ReplacedFileKeepsItsPermissions) {
  const auto path = scope / "kept.png";
  // The unnamed stream closes at the end of this statement, so "old" is on disk before the save
  // starts.
  std::ofstream(path) << "old";
  // This is mode 0640. A rename brings in a new file with its own mode, so the save has to carry
  // the old one over.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(commands::save_image(app, path.string(), "bmV3"));
  EXPECT_EQ(read_file(path), "new");
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(SaveImage, RefusalsCreateNothing) {
  struct Row {
    const char* name;
    std::string path;
    const char* base64;
    std::string message;
  };
  // "aGk" has three characters and lacks its `=`, so it fails strict decoding, while "aGk=" is
  // "hi". The first row's path is granted, which leaves the data as the only reason to refuse. The
  // `..` row expects the path echoed as given, not in its resolved form.
  const Row rows[] = {
      {"not_base64", (scope / "new" / "a.png").string(), "aGk", "The image data could not be decoded."},
      {"outside_scope", (outside / "a.png").string(), "aGk=", "forbidden path: " + (outside / "a.png").string()},
      {"dot_dot_escape", (scope / ".." / "outside" / "a.png").string(), "aGk=",
       "forbidden path: " + (scope / ".." / "outside" / "a.png").string()},
      {"empty_path", "", "aGk=", "forbidden path: "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto saved = commands::save_image(app, row.path, row.base64);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), row.message);
  }
  // The bad data had a granted path with a missing folder, so decoding must come before any folder
  // is made.
  EXPECT_FALSE(fs::exists(scope / "new"));
  EXPECT_FALSE(fs::exists(outside));
}

TEST_F(SaveImage, LinkAtTheTargetIsReplacedNotFollowed) {
  fs::create_directories(outside);
  const auto victim = outside / "victim.txt";
  std::ofstream(victim) << "precious";
  const auto link = scope / "image.png";
  fs::create_symlink(victim, link);
  ASSERT_TRUE(commands::save_image(app, link.string(), "aGk="));
  // Writing through the link would have changed this file. A rename swaps the directory entry
  // itself, so the link goes and its target keeps its text.
  EXPECT_EQ(read_file(victim), "precious");
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_EQ(read_file(link), "hi");
}

TEST_F(SaveImage, FailuresNameThePath) {
  const auto folder = scope / "a-folder";
  fs::create_directories(folder / "inside");
  auto saved = commands::save_image(app, folder.string(), "aGk=");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "Unable to save " + folder.string() + ": Is a directory (os error 21)");

  std::ofstream(scope / "plain-file") << "x";
  // A regular file stands where a parent folder is needed, so the failure comes while making
  // folders, and the message names the folder `sub` and not the image.
  const auto under_file = scope / "plain-file" / "sub" / "a.png";
  saved = commands::save_image(app, under_file.string(), "aGk=");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "Unable to create " + (scope / "plain-file" / "sub").string() + ": Not a directory (os error 20)");
}

// The workspace was moved away while its grant stays: the save must not make the old
// path's folders anew (a fresh `.plumea/media` where the workspace used to be).
TEST_F(SaveImage, AGrantedFolderThatIsGoneIsNotMadeAgain) {
  fs::create_directories(scope / ".plumea" / "media");
  fs::rename(scope, temp.path() / "moved");
  const auto path = (scope / ".plumea" / "media" / "fox.png").string();
  auto saved = commands::save_image(app, path, "aGk=");
  ASSERT_FALSE(saved);
  // The error is "Unable to create" and not "forbidden path": the grant still matches, and it is
  // the missing granted folder that stops the save.
  EXPECT_EQ(saved.error(), "Unable to create " + (scope / ".plumea" / "media").string() +
                               ": No such file or directory (os error 2)");
  EXPECT_FALSE(fs::exists(scope));
}

TEST_F(SaveImage, ARefusalEchoesAtMostAPathsWorthOfText) {
  auto saved = commands::save_image(app, "relative/" + std::string(1 << 20, 'x'), "aGk=");
  ASSERT_FALSE(saved);
  EXPECT_TRUE(saved.error().starts_with("forbidden path: relative/xxx"));
  // The path is over a million bytes long. The bound allows 4096 bytes of it plus 64 for the words
  // around it, of which "forbidden path: " takes 16.
  EXPECT_LE(saved.error().size(), 4096u + 64u);
}

// A FIFO or a socket where the image goes is no file to replace: refused, left alone.
TEST_F(SaveImage, WhatIsNotARegularFileIsRefused) {
  const auto fifo = scope / "fifo.png";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto saved = commands::save_image(app, fifo.string(), "aGk=");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "Unable to save " + fifo.string() + ": Invalid argument (os error 22)");
  EXPECT_TRUE(fs::is_fifo(fifo));
  // The FIFO is still the only entry, so the refusal left no temporary file either.
  EXPECT_EQ(std::distance(fs::directory_iterator(scope), fs::directory_iterator()), 1);
}

}  // namespace
