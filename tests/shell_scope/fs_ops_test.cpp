/*
 * Runs the page's file commands by name against real files in a temporary home and checks both the
 * answers and what is left on disk. The fixture grants Notes and its .plumea folder; run sends
 * JSON arguments through the scope to the operation, and refusal turns a failed outcome into text
 * to compare. Later tests plant FIFOs, links and a full disk in the way, or swap a folder for a
 * link from a second thread while commands run. Those check the outside folder afterwards, since a
 * refusal alone does not prove that nothing was touched.
 */
#include "shell/fs/core/fs_ops_core.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "../support/fifo.hpp"
#include "../support/fs_race.hpp"
#include "fake_app.hpp"

namespace plumea::shell {
namespace {

using plumea_lib::Json;
using plumea_lib::UserDir;
using plumea_test::FakeApp;
using plumea_test::read_file;
using plumea_test::TempDir;
using plumea_test::write_file;

// Each test gets its own home, application and scope, so grants and files do not carry over from
// one test to the next.
class FsOpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(notes());
    scope.allow_directory(notes(), true);
    // Granted separately because a grant of a folder does not reach the dot names inside it. The
    // folder does not exist yet at this point; tests that need it create it.
    scope.allow_directory(notes() / ".plumea", true);
  }
  fs::path notes() const { return home / "Notes"; }
  fs::path data() const { return app.dirs.at(UserDir::data); }

  plumea_lib::bridge::Outcome run(std::string_view name, Json args) {
    return run_fs_operation(name, args, scope, app);
  }
  // An unexpected success comes back as "succeeded with ...", which matches none of the expected
  // refusals and shows the value in the failure message. Errors that are not JSON strings are
  // dumped as JSON.
  std::string refusal(std::string_view name, Json args) {
    auto outcome = run(name, std::move(args));
    if (outcome) return "succeeded with " + outcome->dump();
    return outcome.error().is_string() ? outcome.error().get<std::string>() : outcome.error().dump();
  }

  // The order of these three members matters: app builds its folders from home, and scope resolves
  // its patterns through app. Members are constructed in the order of declaration and destroyed in
  // reverse, so the temporary folder goes last.
  TempDir home;
  FakeApp app{home.path()};
  // The nullopt stands where a scope could be given a record file, so grants made here are not
  // kept on disk.
  FsScope scope{resolve_scope_patterns(plumea_test::manifest_patterns(), app).value(), std::nullopt};
};

TEST_F(FsOpsTest, TextAndBytesRoundTripInsideAGrant) {
  std::string file = (notes() / ".plumea/todos.json").native();
  ASSERT_TRUE(run("shell.fs.mkdir", {{"path", (notes() / ".plumea").native()}}));
  EXPECT_EQ(run("shell.fs.exists", {{"path", file}}).value(), false);
  ASSERT_TRUE(run("shell.fs.write_text_file", {{"path", file}, {"contents", "[1]"}}));
  EXPECT_EQ(run("shell.fs.exists", {{"path", file}}).value(), true);
  EXPECT_EQ(run("shell.fs.read_text_file", {{"path", file}}).value(), "[1]");

  std::string image = (notes() / ".plumea/media/a.bin").native();
  ASSERT_TRUE(run("shell.fs.mkdir", {{"path", (notes() / ".plumea/media").native()}, {"recursive", true}}));
  // The four characters stand for 0, 0, 7 and 63, six bits each, which regroup into the bytes 00
  // 01 ff. A zero byte and a byte that is invalid in UTF-8 show that the data is not handled as
  // text.
  ASSERT_TRUE(run("shell.fs.write_file", {{"path", image}, {"data", "AAH/"}}));
  EXPECT_EQ(read_file(image), std::string("\x00\x01\xff", 3));
  EXPECT_EQ(run("shell.fs.read_file", {{"path", image}}).value(), "AAH/");
  // Three characters without the closing padding: a length that is not a multiple of four is
  // refused rather than completed.
  EXPECT_EQ(refusal("shell.fs.write_file", {{"path", image}, {"data", "AAH"}}),
            "invalid args `data` for command `shell.fs.write_file`: the data is not standard padded Base64");
}

TEST_F(FsOpsTest, AFifoInsideAGrantIsRefusedWithoutBlocking) {
  // The FIFO sits at the path of a file the page would normally read. A plain open for reading
  // would wait there until some writer came along.
  const fs::path fifo = notes() / ".plumea/todos.json";
  fs::create_directories(fifo.parent_path());
  ASSERT_TRUE(plumea_test::make_fifo(fifo));
  for (const char* command : {"shell.fs.read_text_file", "shell.fs.read_file"}) {
    SCOPED_TRACE(command);
    std::string refused;
    ASSERT_TRUE(plumea_test::returns_without_blocking(
        fifo, [&] { refused = refusal(command, {{"path", fifo.native()}}); }))
        << "the read blocked on the FIFO";
    // Error 22 is EINVAL. Only the end is compared, because the message begins differently for the
    // two commands or carries the path.
    EXPECT_TRUE(refused.ends_with("Invalid argument (os error 22)")) << refused;
  }
}

TEST_F(FsOpsTest, PathsLongerThanTheSystemTakesAreRefusedAtOnce) {
  // One length is some way over the limit of 4095 bytes, the other far over it, and both must get
  // the same kind of answer.
  for (std::size_t bytes : {std::size_t{24 * 1024}, std::size_t{1024 * 1024}}) {
    std::string path = notes().native() + "/";
    while (path.size() + 2 < bytes) path += "a/";
    // The loop stops with one or two bytes to go, so the last name is "n" or "nn" and the total is
    // exact. All the added names are short, which leaves the whole length as the only thing to
    // refuse.
    path += std::string(bytes - path.size(), 'n');
    ASSERT_EQ(path.size(), bytes);
    for (const char* command : {"shell.fs.read_text_file", "shell.fs.exists", "shell.fs.write_text_file"}) {
      SCOPED_TRACE(command);
      // The contents key is there for the write; the other two commands get it as well, so that
      // one argument object serves all three.
      EXPECT_EQ(refusal(command, {{"path", path}, {"contents", "x"}}),
                "The path is too long: " + std::to_string(bytes) + " bytes, where the system takes at most 4095.");
    }
  }
  // One byte over the limit for a single name, in a path that is itself short enough, so the other
  // length check is the one that answers.
  const std::string long_name = (notes() / std::string(256, 'n')).native();
  EXPECT_EQ(refusal("shell.fs.write_text_file", {{"path", long_name}, {"contents", "x"}}),
            "A name in the path is too long: 256 bytes, where the system takes at most 255.");
  // Neither the long paths nor the long name may leave a folder or a partly written file behind.
  EXPECT_TRUE(fs::is_empty(notes()));
}

TEST_F(FsOpsTest, AFileTooLargeToReadWholeIsRefused) {
  const fs::path huge = notes() / "huge.md";
  int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  // 1 << 40 bytes is one tebibyte. Extending the file by truncation leaves a hole, so it takes
  // almost no space, but a file system may refuse the size, and then the test is skipped.
  const bool sparse = ::ftruncate(fd, static_cast<off_t>(1ull << 40)) == 0;
  ::close(fd);
  if (!sparse) GTEST_SKIP() << "no sparse files of a tebibyte here";
  for (const char* command : {"shell.fs.read_text_file", "shell.fs.read_file"}) {
    SCOPED_TRACE(command);
    // Error 27 is EFBIG. The refusal has to come without first reading a tebibyte into memory.
    EXPECT_TRUE(refusal(command, {{"path", huge.native()}}).ends_with("File too large (os error 27)"));
  }
}

TEST_F(FsOpsTest, BaseDirResolvesAgainstTheUserFolder) {
  // The data folder does not exist yet, so recursive has to create it along with the three levels
  // asked for.
  ASSERT_TRUE(run("shell.fs.mkdir", {{"path", "workspace/data/notes"}, {"baseDir", "data"}, {"recursive", true}}));
  ASSERT_TRUE(run("shell.fs.write_text_file",
                  {{"path", "workspace/data/notes/tags.json"}, {"baseDir", "data"}, {"contents", "[]"}}));
  EXPECT_EQ(read_file(data() / "workspace/data/notes/tags.json"), "[]");
  // The app-storage sidecar is a dot folder: only a grant reaches it.
  EXPECT_EQ(refusal("shell.fs.mkdir", {{"path", "workspace/.plumea"}, {"baseDir", "data"}}),
            "forbidden path: " + (data() / "workspace/.plumea").native());
  // baseDir takes a fixed set of names, and localData is spelled in camel case there. An unknown
  // name is an argument error that lists the choices, not a forbidden path.
  EXPECT_EQ(refusal("shell.fs.exists", {{"path", "x"}, {"baseDir", "home"}}),
            "invalid args `baseDir` for command `shell.fs.exists`: unknown folder `home`, expected one of config, "
            "data, localData, cache, log");
}

TEST_F(FsOpsTest, ForbiddenPaths) {
  write_file(home / ".bashrc", "secret");
  // A link inside the grant that leads back to the whole home: a path through it begins in Notes
  // but ends outside.
  fs::create_directory_symlink(home.path(), notes() / "home-link");
  // The paths leave the grant directly, through the link, through "..", or by being relative with
  // no baseDir. The two renames put the forbidden end once at the source and once at the target,
  // since both ends have to be allowed.
  const std::pair<const char*, Json> cases[] = {
      {"shell.fs.read_text_file", {{"path", (home / ".bashrc").native()}}},
      {"shell.fs.read_text_file", {{"path", (notes() / "home-link/.bashrc").native()}}},
      {"shell.fs.read_text_file", {{"path", (notes() / "../.bashrc").native()}}},
      {"shell.fs.read_text_file", {{"path", "Notes/a.md"}}},
      {"shell.fs.write_text_file", {{"path", (home / "evil.md").native()}, {"contents", "x"}}},
      {"shell.fs.read_dir", {{"path", home.path().native()}}},
      {"shell.fs.remove", {{"path", (home / ".bashrc").native()}}},
      {"shell.fs.rename", {{"oldPath", (home / ".bashrc").native()}, {"newPath", (notes() / "b").native()}}},
      {"shell.fs.rename", {{"oldPath", (notes() / "x").native()}, {"newPath", (home / "b").native()}}},
  };
  for (const auto& [name, args] : cases) {
    SCOPED_TRACE(std::string(name) + " " + args.dump());
    // A failed check streams a second call's refusal into its message; on success the operation
    // runs only once.
    EXPECT_TRUE(refusal(name, args).starts_with("forbidden path: ")) << refusal(name, args);
  }
  EXPECT_EQ(refusal("shell.fs.read_text_file", {{"path", (home / ".bashrc").native()}}),
            "forbidden path: " + (home / ".bashrc").native());
  EXPECT_EQ(read_file(home / ".bashrc"), "secret");
}

TEST_F(FsOpsTest, KeyFilesStayOutOfReachWhateverTheGrants) {
  fs::path config = app.dirs.at(UserDir::config);
  write_file(config / "openai-key.enc", "sealed");
  write_file(config / "openai-key.data", "key");
  // Grants the whole folder that holds the keys, so a refusal below cannot come from a missing
  // grant.
  scope.allow_directory(config, true);
  // A harmless name inside a granted folder that leads to a key file; the target decides, not the
  // name.
  fs::create_symlink(config / "openai-key.enc", notes() / "innocent.md");

  EXPECT_TRUE(refusal("shell.fs.read_file", {{"path", (config / "openai-key.enc").native()}}).starts_with("forbidden"));
  EXPECT_TRUE(refusal("shell.fs.read_text_file", {{"path", "openai-key.data"}, {"baseDir", "config"}})
                  .starts_with("forbidden"));
  EXPECT_TRUE(refusal("shell.fs.read_text_file", {{"path", (notes() / "innocent.md").native()}}).starts_with("forbidden"));
  EXPECT_TRUE(refusal("shell.fs.write_text_file", {{"path", (config / "openai-key.enc").native()}, {"contents", ""}})
                  .starts_with("forbidden"));
  // Removing or renaming the folder would take the key files along, so both are refused although
  // neither path names a key.
  EXPECT_TRUE(refusal("shell.fs.remove", {{"path", config.native()}, {"recursive", true}}).starts_with("forbidden"));
  EXPECT_TRUE(refusal("shell.fs.rename", {{"oldPath", config.native()}, {"newPath", (config.native() + "-old")}})
                  .starts_with("forbidden"));
  EXPECT_EQ(read_file(config / "openai-key.enc"), "sealed");
  EXPECT_EQ(read_file(config / "openai-key.data"), "key");
  // The grant itself works: another file in the same folder can be written.
  EXPECT_TRUE(run("shell.fs.write_text_file", {{"path", (config / "settings.json").native()}, {"contents", "{}"}}));
}

TEST_F(FsOpsTest, CreatingThroughADanglingLinkIsRefused) {
  // A separate temporary folder, so the link's target lies outside home and outside the grants.
  TempDir outside;
  fs::create_symlink(outside / "planted.md", notes() / "n.md");
  EXPECT_TRUE(refusal("shell.fs.write_text_file", {{"path", (notes() / "n.md").native()}, {"contents", "x"}})
                  .starts_with("forbidden"));
  EXPECT_FALSE(fs::exists(outside / "planted.md"));
  // The question is about the target, which is missing, so the answer is false even though the
  // link is there.
  EXPECT_EQ(run("shell.fs.exists", {{"path", (notes() / "n.md").native()}}).value(), false);
  // Removing the link itself is fine.
  ASSERT_TRUE(run("shell.fs.remove", {{"path", (notes() / "n.md").native()}}));
  // Asked with is_symlink because exists would follow the link and report false even if it were
  // still there.
  EXPECT_FALSE(fs::is_symlink(notes() / "n.md"));
}

TEST_F(FsOpsTest, ListRemoveRenameAndJoin) {
  write_file(notes() / "a.md", "a");
  fs::create_directories(notes() / "Folder/Sub");
  write_file(notes() / "Folder/Sub/b.md", "b");
  fs::create_symlink(notes() / "a.md", notes() / "alias.md");
  // A lone 0xff byte is valid in a Linux file name but not in UTF-8, so it cannot go into a JSON
  // string as it is.
  write_file(notes() / std::string("bad\xff.md"), "x");

  Json listed = run("shell.fs.read_dir", {{"path", notes().native()}}).value();
  // Keyed by name so that the checks do not depend on the order of the listing. Looking up a name
  // that was not listed gives a null value, which fails the comparison.
  std::map<std::string, Json> by_name;
  for (const auto& entry : listed) by_name[entry["name"]] = entry;
  EXPECT_EQ(by_name["a.md"], (Json{{"name", "a.md"}, {"isFile", true}, {"isDirectory", false}, {"isSymlink", false}}));
  EXPECT_EQ(by_name["Folder"]["isDirectory"], true);
  EXPECT_EQ(by_name["alias.md"]["isSymlink"], true);
  // The four bytes encode U+10FEFF, which is 0x10FE00 plus the byte 0xFF.
  EXPECT_TRUE(by_name.count("bad\xF4\x8F\xBB\xBF.md"));  // the byte escaped, as labels carry it

  // Without recursive a folder that still has something in it is kept.
  EXPECT_TRUE(refusal("shell.fs.remove", {{"path", (notes() / "Folder").native()}}).starts_with("Unable to remove"));
  ASSERT_TRUE(run("shell.fs.remove", {{"path", (notes() / "Folder").native()}, {"recursive", true}}));
  EXPECT_FALSE(fs::exists(notes() / "Folder"));
  ASSERT_TRUE(run("shell.fs.remove", {{"path", (notes() / "alias.md").native()}}));
  EXPECT_TRUE(fs::exists(notes() / "a.md"));  // the link went, not its target

  ASSERT_TRUE(run("shell.fs.rename", {{"oldPath", (notes() / "a.md").native()}, {"newPath", (notes() / "c.md").native()}}));
  EXPECT_EQ(read_file(notes() / "c.md"), "a");
  EXPECT_EQ(refusal("shell.fs.read_text_file", {{"path", (notes() / "gone.md").native()}}),
            "Unable to read " + (notes() / "gone.md").native() + ": No such file or directory (os error 2)");

  // Joining works on the text alone: no such folder exists here and no grant covers it.
  EXPECT_EQ(run("shell.path.join", {{"paths", {"/w/Notes", ".plumea", "todos.json"}}}).value(), "/w/Notes/.plumea/todos.json");
  EXPECT_EQ(refusal("shell.fs.exists", Json::object()),
            "invalid args `path` for command `shell.fs.exists`: command shell.fs.exists missing required key path");
}

// A listed name that is not UTF-8 comes back to exactly that file, beside the valid
// names that look like it, and a text that is no listed name reaches nothing.
TEST_F(FsOpsTest, NamesThatAreNotUtf8ComeBackToTheirOwnFile) {
  // The first name holds the raw byte E9, the second the UTF-8 form of the same letter, and the
  // third the replacement character that a lossy conversion of the first would give. Mapping the
  // label carelessly would land on one of the other two.
  const std::string latin1 = "caf\xE9.md", utf8 = "caf\xC3\xA9.md", replaced = "caf\xEF\xBF\xBD.md";
  // Each file holds its own name, so the contents tell which file an operation really reached.
  for (const auto& name : {latin1, utf8, replaced}) write_file(notes() / name, name);
  std::string label;
  const Json listed = run("shell.fs.read_dir", {{"path", notes().native()}}).value();
  for (const auto& entry : listed) {
    const std::string name = entry["name"];
    if (name != utf8 && name != replaced) label = name;
  }
  // Byte E9 turns into U+10FEE9, 0x10FE00 plus the byte, and everything around it stays as it was.
  ASSERT_EQ(label, "caf\xF4\x8F\xBB\xA9.md");
  const std::string path = (notes() / label).native();
  EXPECT_EQ(run("shell.fs.exists", {{"path", path}}).value(), true);
  EXPECT_EQ(run("shell.fs.read_file", {{"path", path}}).value(), "Y2Fm6S5tZA==");  // the Latin-1 file (it holds its name)
  ASSERT_TRUE(run("shell.fs.write_text_file", {{"path", path}, {"contents", "new"}}));
  EXPECT_EQ(read_file(notes() / latin1), "new");
  // The label is used as the source here and as the target in the next rename, so both ends must
  // turn it back into the raw byte. The removal further down finds the file only if that worked.
  ASSERT_TRUE(run("shell.fs.rename", {{"oldPath", path}, {"newPath", (notes() / "moved.md").native()}}));
  EXPECT_EQ(read_file(notes() / "moved.md"), "new");
  ASSERT_TRUE(run("shell.fs.rename", {{"oldPath", (notes() / "moved.md").native()}, {"newPath", path}}));
  ASSERT_TRUE(run("shell.fs.remove", {{"path", path}}));
  EXPECT_FALSE(fs::exists(notes() / latin1));
  EXPECT_EQ(read_file(notes() / utf8), utf8);
  EXPECT_EQ(read_file(notes() / replaced), replaced);

  // Escapes spelling é are a second text for café.md: refused, not resolved to it.
  const std::string second = (notes() / "caf\xF4\x8F\xBB\x83\xF4\x8F\xBA\xA9.md").native();
  EXPECT_TRUE(refusal("shell.fs.read_text_file", {{"path", second}}).starts_with("forbidden path: "));
  EXPECT_TRUE(refusal("shell.fs.remove", {{"path", second}}).starts_with("forbidden path: "));
  EXPECT_EQ(read_file(notes() / utf8), utf8);
}

// Another letter case is another folder: a grant of Notes never reaches notes.
TEST_F(FsOpsTest, CaseVariantSiblingIsOutOfScope) {
  // Needs a file system that tells letter cases apart, as is usual on Linux; Notes and notes then
  // exist side by side.
  fs::path sibling = home / "notes";
  write_file(sibling / "secret.md", "secret");
  fs::create_directories(sibling / "sub");
  // Covers each command in both roles. exists is refused too, rather than answered with false.
  const std::pair<const char*, Json> cases[] = {
      {"shell.fs.read_text_file", {{"path", (sibling / "secret.md").native()}}},
      {"shell.fs.read_file", {{"path", (sibling / "secret.md").native()}}},
      {"shell.fs.exists", {{"path", (sibling / "secret.md").native()}}},
      {"shell.fs.read_dir", {{"path", sibling.native()}}},
      {"shell.fs.write_text_file", {{"path", (sibling / "secret.md").native()}, {"contents", "x"}}},
      {"shell.fs.write_file", {{"path", (sibling / "new.bin").native()}, {"data", "AAH/"}}},
      {"shell.fs.mkdir", {{"path", (sibling / "made").native()}}},
      {"shell.fs.remove", {{"path", (sibling / "sub").native()}, {"recursive", true}}},
      {"shell.fs.rename", {{"oldPath", (notes() / "x.md").native()}, {"newPath", (sibling / "x.md").native()}}},
      {"shell.fs.rename", {{"oldPath", (sibling / "secret.md").native()}, {"newPath", (notes() / "s.md").native()}}},
  };
  // Gives the rename out of Notes a real source, so only its target can be the reason for the
  // refusal.
  write_file(notes() / "x.md", "x");
  for (const auto& [name, args] : cases) {
    SCOPED_TRACE(std::string(name) + " " + args.dump());
    EXPECT_TRUE(refusal(name, args).starts_with("forbidden path: ")) << refusal(name, args);
  }
  // One look at the disk covers the refused write and the refused rename away; the next lines
  // cover the removal, the new folder and the rename in.
  EXPECT_EQ(read_file(sibling / "secret.md"), "secret");
  EXPECT_TRUE(fs::exists(sibling / "sub"));
  EXPECT_FALSE(fs::exists(sibling / "made"));
  EXPECT_FALSE(fs::exists(sibling / "x.md"));
}

// Notes/race flips between a real folder and a link to a folder outside while the
// page's reads and writes run: the check and the use must never come apart.
TEST_F(FsOpsTest, LinkSwapRaceNeverReadsOrWritesOutside) {
  TempDir outside;
  write_file(outside / "f.md", "OUTSIDE");
  write_file(notes() / "race/f.md", "inside");
  fs::create_directory_symlink(outside.path(), notes() / "spare");
  std::atomic<bool> stop{false};
  // RENAME_EXCHANGE swaps the two names in one step, so both exist at every moment and race is
  // either the real folder or the link, never absent. The loop runs without a pause, to hit as
  // many points inside an operation as it can.
  std::thread swapper([&] {
    while (!stop.load()) {
      ::renameat2(AT_FDCWD, (notes() / "race").c_str(), AT_FDCWD, (notes() / "spare").c_str(), RENAME_EXCHANGE);
    }
  });
  int outside_reads = 0;
  int inside_reads = 0;
  // Many rounds, because each has only a small chance of meeting the swap at a critical moment.
  // The outcomes of the writes, the mkdir and the listing are dropped: a refusal is fine while the
  // link stands there.
  for (int i = 0; i < 3000; ++i) {
    auto text = run("shell.fs.read_text_file", {{"path", (notes() / "race/f.md").native()}});
    if (text && *text == "OUTSIDE") ++outside_reads;
    if (text && *text == "inside") ++inside_reads;
    (void)run("shell.fs.write_text_file",
              {{"path", (notes() / ("race/w" + std::to_string(i % 5) + ".md")).native()}, {"contents", "w"}});
    (void)run("shell.fs.write_text_file", {{"path", (notes() / "race/f.md").native()}, {"contents", "inside"}});
    (void)run("shell.fs.mkdir", {{"path", (notes() / "race/d").native()}});
    (void)run("shell.fs.read_dir", {{"path", (notes() / "race").native()}});
  }
  // The thread uses locals of this test by reference, so it has to be joined before they go.
  // Nothing above returns early, which would destroy a joinable thread and end the program.
  stop = true;
  swapper.join();
  EXPECT_EQ(outside_reads, 0);
  EXPECT_EQ(read_file(outside / "f.md"), "OUTSIDE");
  // The one entry is f.md; a file w0.md to w4.md or a folder d here would mean that a write or
  // mkdir had followed the link.
  EXPECT_EQ(std::distance(fs::directory_iterator(outside.path()), fs::directory_iterator()), 1);
  // Guards against passing for the wrong reason: if every read were refused, the checks above
  // would hold without testing anything.
  EXPECT_GT(inside_reads, 0);
}


// Notes/race flips between a real folder and a link to a folder outside while the
// page renames into it, out of it and within it: neither end of a rename may land
// outside, whichever moment the swap hits.
TEST_F(FsOpsTest, RenameRacingALinkSwapNeverTouchesOutside) {
  TempDir outside;
  // Has the same name as the target of the first rename below, so a rename that landed outside
  // would overwrite this text.
  write_file(outside / "a.md", "OUTSIDE");
  fs::create_directories(notes() / "race");
  fs::create_directories(notes() / "sub");
  fs::create_directory_symlink(outside.path(), notes() / "race.alt");
  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    while (!stop.load()) {
      ::renameat2(AT_FDCWD, (notes() / "race").c_str(), AT_FDCWD, (notes() / "race.alt").c_str(), RENAME_EXCHANGE);
    }
  });
  auto at = [&](const std::string& relative) { return (notes() / relative).native(); };
  for (int round = 0; round < 1500; ++round) {
    // Seven names in rotation keep the number of files small while targets are sometimes new and
    // sometimes already there.
    const std::string n = std::to_string(round % 7);
    write_file(notes() / ("sub/s" + n + ".md"), "s");
    (void)run("shell.fs.rename", {{"oldPath", at("sub/s" + n + ".md")}, {"newPath", at("race/a.md")}});
    // Written again because the rename before it may have moved the file away or been refused,
    // depending on the swap.
    write_file(notes() / ("sub/s" + n + ".md"), "s");
    (void)run("shell.fs.rename", {{"oldPath", at("sub/s" + n + ".md")}, {"newPath", at("race/s" + n + ".md")}});
    (void)run("shell.fs.write_text_file", {{"path", at("race/m.md")}, {"contents", "m"}});
    (void)run("shell.fs.rename", {{"oldPath", at("race/m.md")}, {"newPath", at("race/m2.md")}});
    (void)run("shell.fs.rename", {{"oldPath", at("race/m2.md")}, {"newPath", at("sub/back.md")}});
  }
  stop = true;
  swapper.join();
  EXPECT_EQ(read_file(outside / "a.md"), "OUTSIDE");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(outside.path())) names.push_back(entry.path().filename().native());
  // Comparing the whole list catches additions such as s3.md or m2.md as well as the loss of a.md.
  EXPECT_EQ(names, std::vector<std::string>{"a.md"});
}


// A FIFO, a socket or a device where the page writes a file: the write must neither
// wait for a partner nor hand the bytes to it, and the entry is left as it was.
TEST_F(FsOpsTest, WritesRefuseWhatIsNotARegularFileWithoutBlocking) {
  const fs::path fifo = notes() / ".plumea/todos.json";
  fs::create_directories(fifo.parent_path());
  ASSERT_TRUE(plumea_test::make_fifo(fifo));
  const fs::path socket = notes() / ".plumea/media/socket.png";
  ASSERT_TRUE(plumea_test::make_socket(socket));
  std::vector<fs::path> planted = {fifo, socket};
  // A device node (the null device's numbers) where one can be made, as root can.
  const fs::path device = notes() / ".plumea/media/device.png";
  // Creating a device node needs privileges. Where that fails, the device case is left out and the
  // FIFO and the socket are still tested.
  if (::mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) planted.push_back(device);
  for (const fs::path& path : planted) {
    for (const char* command : {"shell.fs.write_text_file", "shell.fs.write_file"}) {
      SCOPED_TRACE(std::string(command) + " " + path.native());
      std::string refused;
      ASSERT_TRUE(plumea_test::writes_without_blocking(path, [&] {
        // Holds both contents and data, so one argument object serves the text command and the
        // Base64 command.
        refused = refusal(command, {{"path", path.native()}, {"contents", "x"}, {"data", "AAH/"}});
      })) << "the write blocked";
      EXPECT_TRUE(refused.starts_with("Unable to write")) << refused;
      // Writes replace the entry at a path, so a regular file here would mean that the planted one
      // was swapped out. symlink_status looks at the entry itself.
      EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(path)));
    }
  }
}

// A full disk: the page's write fails whole, the file keeps what it held (never cut
// to nothing), and no temporary file is left beside it.
TEST_F(FsOpsTest, AWriteThatRunsOutOfSpaceLeavesTheFileAsItWas) {
  const fs::path tiny = notes() / "tiny";
  // Mounted below Notes, so the grant covers it and only the lack of space can make the write
  // fail.
  plumea_test::TinyDisk disk(tiny);
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here: " << disk.why();
  const std::string file = (tiny / "todos.json").native();
  ASSERT_TRUE(run("shell.fs.write_text_file", {{"path", file}, {"contents", "[1]"}}));
  // 256 KiB is more than the small disk takes, while the three bytes before it fit.
  auto refused = refusal("shell.fs.write_text_file", {{"path", file}, {"contents", std::string(256 * 1024, 'x')}});
  EXPECT_EQ(refused, "Unable to write " + file + ": No space left on device (os error 28)");
  EXPECT_EQ(read_file(file), "[1]");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(tiny)) names.push_back(entry.path().filename().native());
  // Neither a temporary file nor a cut-off one remains; the only entry is the file from the first
  // write.
  EXPECT_EQ(names, std::vector<std::string>{"todos.json"});
}

// Printing to a PDF writes its file the same way: a FIFO there fails it at once.
TEST_F(FsOpsTest, APrintedFileRefusesAFifoWithoutBlocking) {
  const fs::path fifo = notes() / "print.pdf";
  ASSERT_TRUE(plumea_test::make_fifo(fifo));
  plumea_lib::bridge::Outcome written;
  ASSERT_TRUE(plumea_test::writes_without_blocking(fifo, [&] {
    // Called directly with the print command's name and the bytes to write, without going through
    // run.
    written = write_scoped_file("shell.print.to_pdf", {{"path", fifo.native()}}, "%PDF-1.4", scope, app);
  })) << "the print blocked";
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), "Unable to write " + fifo.native() + ": Invalid argument (os error 22)");
  EXPECT_TRUE(fs::is_fifo(fifo));
}

// A hard link inside the workspace to a file outside: writing the page's file replaces
// the workspace's entry and never reaches the other name's file.
TEST_F(FsOpsTest, WritesThroughAHardLinkLeaveTheOtherNameAlone) {
  TempDir outside;
  write_file(outside / "secret.json", "OUTSIDE");
  fs::create_directories(notes() / ".plumea");
  // Both names now lead to one inode, so writing into the existing file would change the outside
  // one too. Only putting a new file in place of the entry leaves it alone.
  fs::create_hard_link(outside / "secret.json", notes() / ".plumea/todos.json");
  ASSERT_TRUE(run("shell.fs.write_text_file", {{"path", (notes() / ".plumea/todos.json").native()}, {"contents", "[1]"}}));
  // This is Base64 for the bytes 5b 32 5d, the text [2].
  ASSERT_TRUE(run("shell.fs.write_file", {{"path", (notes() / ".plumea/todos.json").native()}, {"data", "WzJd"}}));
  EXPECT_EQ(read_file(outside / "secret.json"), "OUTSIDE");
  EXPECT_EQ(read_file(notes() / ".plumea/todos.json"), "[2]");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(notes() / ".plumea")) names.push_back(entry.path().filename().native());
  EXPECT_EQ(names, std::vector<std::string>{"todos.json"}) << "a temporary file was left";
}


// A refusal names the path, but never at more than a path could be: a page that sends
// megabytes gets a short answer.
TEST_F(FsOpsTest, ARefusalEchoesAtMostAPathsWorthOfText) {
  // Just over a mebibyte of text. As a relative path without a baseDir it is answered as
  // forbidden, not as too long.
  const std::string huge = "relative/" + std::string(1 << 20, 'x');
  for (const char* command : {"shell.fs.read_text_file", "shell.fs.write_text_file", "shell.fs.remove"}) {
    SCOPED_TRACE(command);
    std::string refused = refusal(command, {{"path", huge}, {"contents", "x"}});
    EXPECT_TRUE(refused.starts_with("forbidden path: relative/xxx")) << refused.substr(0, 80);
    // The three bytes are the UTF-8 form of an ellipsis, which marks the cut.
    EXPECT_TRUE(refused.ends_with("x\xE2\x80\xA6"));
    // 4096 bytes for the path, and 64 for what surrounds it: the prefix takes 16 and the ellipsis
    // 3.
    EXPECT_LE(refused.size(), 4096u + 64u);
  }
}


// Every page file operation, with every path it takes drawn through both names of a
// folder that is swapped with a link to outside all the while: seeded, so a failing
// run names its seed, and bounded in rounds.
TEST(FsOpsRaceTest, EveryOperationWithBothPathsRacingStaysInside) {
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    TempDir base;
    plumea_test::race::Race race(base.path());
    std::mt19937 random(seed);
    int leaks = 0;
    for (int round = 0; round < 4000; ++round) {
      // Three random bytes choose what a step does. A false result means that a read handed back
      // outside content, and counting goes on so that the report gives the total for the seed.
      if (!race.step(static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                     static_cast<std::uint8_t>(random()))) {
        ++leaks;
      }
    }
    EXPECT_EQ(leaks, 0) << "reads that handed back what lies outside";
    // Reads are judged step by step; changes to the outside folder show up by comparing its state
    // with the one from the start.
    EXPECT_EQ(race.outside_now(), race.outside_before());
  }
}

}  // namespace
}  // namespace plumea::shell
