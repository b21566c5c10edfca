// The key vault and the key commands, on real temporary folders.
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <sodium.h>

#include "../support/fifo.hpp"
#include "openai/base64.hpp"
#include "openai/commands.hpp"
#include "openai/secrets.hpp"
#include "test_support.hpp"

namespace {

using namespace plumea_lib::openai;
using plumea_lib::Json;
using plumea_test::FakeApp;
using plumea_test::TempDir;
namespace fs = std::filesystem;

// The tests compare these texts whole, so a change of wording in the vault has to be made here
// too.
const char* NO_KEY = "No OpenAI API key is saved. Add one in Settings, under AI & Data.";
const char* UNREADABLE_FILE =
    "The saved API key file could not be read. Delete the saved key in Settings and save it again.";
const char* UNREADABLE_KEY = "The saved API key is unreadable.";
const char* UNDECRYPTABLE = "The saved API key could not be decrypted. Delete it in Settings and save it again.";
const char* WRONG_LENGTH = "The stored data key is the wrong length. Delete the saved key in Settings and save it again.";

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Truncation matters: without it, a shorter replacement would keep the tail of the old content.
void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The mask drops the file type and keeps the permission, setuid, setgid and sticky bits. `st`
// starts zeroed, so a path that cannot be examined gives 0 and matches none of the expected modes.
unsigned mode_of(const fs::path& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// RFC 8439 opened by hand from the raw ChaCha20 stream and Poly1305, so the test does
// not rely on the same AEAD routine the vault uses.
std::optional<std::string> independent_open(const std::string& key, const Bytes& nonce, const Bytes& sealed) {
  // The key is 32 bytes, the nonce 12, and the sealed bytes end in a 16-byte tag, so anything
  // shorter than 16 cannot hold one.
  if (key.size() != 32 || nonce.size() != 12 || sealed.size() < 16) return std::nullopt;
  const auto* k = reinterpret_cast<const unsigned char*>(key.data());
  const std::size_t n = sealed.size() - 16;
  unsigned char block0[64] = {0};
  // Encrypting zeros yields the bare keystream. Its block 0 supplies the Poly1305 key and is never
  // used on the text.
  crypto_stream_chacha20_ietf(block0, sizeof block0, nonce.data(), k);
  Bytes mac_input(sealed.begin(), sealed.begin() + static_cast<long>(n));
  // The ciphertext is padded with zeros to a multiple of 16: 16 bytes stay 16, and 17 become 32.
  mac_input.resize((n + 15) / 16 * 16, 0);
  for (int i = 0; i < 8; ++i) mac_input.push_back(0);  // associated data length: 0
  // The ciphertext length follows as 64 bits, lowest byte first: for n = 16 that is 0x10 and then
  // seven zeros.
  for (int i = 0; i < 8; ++i) mac_input.push_back(static_cast<unsigned char>((static_cast<std::uint64_t>(n) >> (8 * i)) & 0xFF));
  unsigned char tag[16];
  // Poly1305 reads a 32-byte key, so only the first half of `block0` is used.
  crypto_onetimeauth_poly1305(tag, mac_input.data(), mac_input.size(), block0);
  // The tag is compared before anything is decrypted, so altered bytes never come back as text.
  if (sodium_memcmp(tag, sealed.data() + n, 16) != 0) return std::nullopt;
  std::string plain(n, '\0');
  // The text starts at block counter 1, because block 0 went to the tag's key. With counter 0 the
  // output would be garbage even though the tag matched.
  crypto_stream_chacha20_ietf_xor_ic(reinterpret_cast<unsigned char*>(plain.data()), sealed.data(), n, nonce.data(), 1, k);
  return plain;
}

// The members are public because the damage functions in the corruption table are plain lambdas
// that take a `Vault&`. Their order matters too: the app needs `temp`, `folder` asks the app, and
// `store` and the file paths need `folder`.
class Vault : public testing::Test {
 public:
  TempDir temp;
  FakeApp app{temp.path()};
  fs::path folder = app.config_dir();
  secrets::KeyStore store{folder};
  fs::path data_file = folder / "openai-key.data";
  fs::path sealed_file = folder / "openai-key.enc";

  Json stored() const { return Json::parse(read_file(sealed_file)); }
  // Parses the sealed file, lets `change` alter the value and writes it back as JSON. The data key
  // file is not touched, so a test can damage one field and leave the rest as the vault wrote it.
  void edit_stored(const std::function<void(Json&)>& change) {
    auto value = stored();
    change(value);
    write_file(sealed_file, value.dump());
  }
};

TEST_F(Vault, FirstSaveCreatesPrivateFolderAndFilesAndSealsTheTrimmedKey) {
  const auto old_mask = ::umask(0);  // the modes must not depend on the umask
  auto status = store.save(" \tsk-test-abcdefgh \n");
  ::umask(old_mask);
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(status->to_json().dump(), R"({"saved":true,"masked":"sk-••••efgh"})");

  EXPECT_EQ(mode_of(folder), 0700u);
  EXPECT_EQ(mode_of(data_file), 0600u);
  EXPECT_EQ(mode_of(sealed_file), 0600u);
  const auto data_key = read_file(data_file);
  EXPECT_EQ(data_key.size(), 32u);

  const auto text = read_file(sealed_file);
  // The raw text is checked before parsing because a parsed object would not show the order of the
  // fields: nonce, ciphertext, masked.
  EXPECT_EQ(text.rfind("{\"nonce\":\"", 0), 0u) << text;
  EXPECT_NE(text.find("\",\"ciphertext\":\""), std::string::npos);
  EXPECT_TRUE(text.ends_with(",\"masked\":\"sk-••••efgh\"}")) << text;
  const auto json = Json::parse(text);
  // Twelve nonce bytes make exactly 16 base64 characters with no padding.
  EXPECT_EQ(json["nonce"].get<std::string>().size(), 16u);
  auto nonce = base64_decode(json["nonce"].get<std::string>());
  auto sealed = base64_decode(json["ciphertext"].get<std::string>());
  ASSERT_TRUE(nonce && sealed);
  // ChaCha20 keeps the length, so the 16-byte key plus its 16-byte tag gives 32. Whitespace left
  // untrimmed would make it longer.
  EXPECT_EQ(sealed->size(), std::string("sk-test-abcdefgh").size() + 16);
  EXPECT_EQ(independent_open(data_key, *nonce, *sealed), "sk-test-abcdefgh");
  EXPECT_EQ(*store.reveal(), "sk-test-abcdefgh");
  // Nothing but the two key files is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

// Both saves seal the same text under the same data key, so a different ciphertext can only come
// from a different nonce. Using a nonce twice with one key would break this cipher's protection.
TEST_F(Vault, NewSaveChangesNonceAndCiphertextButNotTheDataKey) {
  ASSERT_TRUE(store.save("sk-same-key-123"));
  const auto first = stored();
  const auto data_key = read_file(data_file);
  ASSERT_TRUE(store.save("sk-same-key-123"));
  const auto second = stored();
  EXPECT_NE(first["nonce"], second["nonce"]);
  EXPECT_NE(first["ciphertext"], second["ciphertext"]);
  EXPECT_EQ(read_file(data_file), data_key);
  EXPECT_EQ(*store.reveal(), "sk-same-key-123");
}

TEST_F(Vault, BlankKeyCreatesNothing) {
  // U+3000 is the ideographic space, so the trimming has to know Unicode whitespace and not just
  // ASCII.
  auto status = store.save(" \n\u3000 ");
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error(), "Enter an API key before saving.");
  EXPECT_FALSE(fs::exists(folder));
}

// A key longer than any real one is refused before anything is sealed or written.
TEST_F(Vault, AKeyLongerThanAnyRealOneIsRefusedAndNothingWritten) {
  // Three bytes of prefix plus `max_key_bytes - 3` is exactly the limit, which is still accepted.
  // It also leaves a sealed file to compare with after the refusal.
  EXPECT_TRUE(store.save("sk-" + std::string(secrets::max_key_bytes - 3, 'k')));
  auto before = read_file(folder / "openai-key.enc");
  auto status = store.save("sk-" + std::string(100 * 1024 * 1024, 'k'));
  ASSERT_FALSE(status);
  // 100 MiB is 104857600 bytes, and the "sk-" prefix adds 3.
  EXPECT_EQ(status.error(), "An API key is at most 4096 bytes long; this one has 104857603.");
  EXPECT_EQ(read_file(folder / "openai-key.enc"), before);
}

TEST_F(Vault, FailedSaveKeepsThePreviousKey) {
  ASSERT_TRUE(store.save("sk-old-key-0001"));
  const auto before = read_file(sealed_file);
  // Writes beyond 40 bytes fail with EFBIG (even for root), so the new file cannot be
  // written whole.
  std::signal(SIGXFSZ, SIG_IGN);
  // The limit applies to the whole process, so the old one is kept here and put back before any
  // assertion can leave the test.
  rlimit old_limit{};
  ::getrlimit(RLIMIT_FSIZE, &old_limit);
  rlimit small = old_limit;
  // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
  // soft one again without privileges.
  small.rlim_cur = 40;
  ::setrlimit(RLIMIT_FSIZE, &small);
  auto status = store.save("sk-new-key-0002");
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error(), "Unable to write the API key: File too large (os error 27)");
  EXPECT_EQ(read_file(sealed_file), before);
  EXPECT_EQ(*store.reveal(), "sk-old-key-0001");
  // Still just the two key files: the partly written one has been removed.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

// One row of the corruption table: how to damage a vault that holds a good key, and what a reveal
// and a status request must then say.
struct Corruption {
  // Becomes the last part of the test's name, so it must be unique in the table and use only
  // letters, digits and underscores.
  const char* name;
  std::function<void(Vault&)> damage;
  std::string reveal_error;
  std::optional<std::string> status_error;  // what the key status says; nothing: it still reads
};
// GoogleTest finds this by the argument's type, so it has to stay in the same namespace as
// `Corruption`. Failures then show the row's name.
void PrintTo(const Corruption& c, std::ostream* os) { *os << c.name; }


class VaultCorruption : public Vault, public testing::WithParamInterface<Corruption> {};

TEST_P(VaultCorruption, RevealAndStatusReportIt) {
  ASSERT_TRUE(store.save("sk-test-abcdefgh"));
  // The damage comes after a good save, so whatever fails next is due to this row alone.
  GetParam().damage(*this);
  auto revealed = store.reveal();
  ASSERT_FALSE(revealed) << *revealed;
  EXPECT_EQ(revealed.error(), GetParam().reveal_error);
  auto status = commands::key_status(app);
  // The status does not decrypt anything, so a bad data key, nonce or ciphertext goes unnoticed
  // there. It fails only when the sealed file cannot be read or does not have the expected shape.
  if (GetParam().status_error) {
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), *GetParam().status_error);
  } else {
    ASSERT_TRUE(status) << status.error();
    EXPECT_TRUE(status->saved);
  }
}

// The change is made on the decoded bytes, so the result is still valid base64 and the failure
// comes from decryption. The last byte belongs to the tag.
std::string flip_last_byte(const std::string& b64) {
  auto bytes = *base64_decode(b64);
  bytes.back() ^= 0x01;
  return base64_encode(bytes);
}

// The first byte belongs to the encrypted text, not the tag, so this covers the other part of the
// sealed bytes.
std::string flip_first_byte(const std::string& b64) {
  auto bytes = *base64_decode(b64);
  bytes.front() ^= 0x80;
  return base64_encode(bytes);
}

// Seals any bytes under the vault's own data key and stored nonce, so the result passes the tag
// check. That lets a row reach the checks that come after decryption.
std::string sealed_with(const std::string& data_key, const std::string& nonce, std::string_view plain) {
  // Room for the text plus the 16-byte tag that the call appends.
  Bytes out(plain.size() + 16);
  unsigned long long size = 0;
  // The nonce is decoded into a temporary that lives until this statement ends, long enough for
  // the call to read it.
  crypto_aead_chacha20poly1305_ietf_encrypt(out.data(), &size, reinterpret_cast<const unsigned char*>(plain.data()),
                                            plain.size(), nullptr, 0, nullptr,
                                            base64_decode(nonce)->data(),
                                            reinterpret_cast<const unsigned char*>(data_key.data()));
  return base64_encode(out);
}

INSTANTIATE_TEST_SUITE_P(
    Table, VaultCorruption,
    testing::Values(
        Corruption{"data_key_31_bytes", [](Vault& v) { write_file(v.data_file, std::string(31, 'k')); }, WRONG_LENGTH, {}},
        Corruption{"data_key_33_bytes", [](Vault& v) { write_file(v.data_file, std::string(33, 'k')); }, WRONG_LENGTH, {}},
        Corruption{"other_data_key", [](Vault& v) { write_file(v.data_file, std::string(32, 'k')); }, UNDECRYPTABLE, {}},
        Corruption{"data_key_unreadable",
                   [](Vault& v) { fs::remove(v.data_file); fs::create_directory(v.data_file); },
                   "Unable to read the stored data key: Is a directory (os error 21)", {}},
        Corruption{"sealed_file_unreadable",
                   [](Vault& v) { fs::remove(v.sealed_file); fs::create_directory(v.sealed_file); },
                   "Unable to read the saved API key: Is a directory (os error 21)",
                   std::string("Unable to read the saved API key: Is a directory (os error 21)")},
        Corruption{"not_json", [](Vault& v) { write_file(v.sealed_file, "{\"nonce\":"); }, UNREADABLE_FILE, UNREADABLE_FILE},
        Corruption{"trailing_text", [](Vault& v) { write_file(v.sealed_file, v.stored().dump() + " x"); }, UNREADABLE_FILE, UNREADABLE_FILE},
        Corruption{"masked_missing", [](Vault& v) { v.edit_stored([](Json& j) { j.erase("masked"); }); }, UNREADABLE_FILE, UNREADABLE_FILE},
        Corruption{"masked_null", [](Vault& v) { v.edit_stored([](Json& j) { j["masked"] = nullptr; }); }, UNREADABLE_FILE, UNREADABLE_FILE},
        Corruption{"duplicate_key",
                   [](Vault& v) {
                     // The second "masked" goes in as text, right after the opening brace, because
                     // a parsed object holds one value per key and could not express the
                     // duplicate.
                     auto text = v.stored().dump();
                     text.insert(1, "\"masked\":\"x\",");
                     write_file(v.sealed_file, text);
                   },
                   UNREADABLE_FILE, UNREADABLE_FILE},
        Corruption{"nonce_11_bytes", [](Vault& v) { v.edit_stored([](Json& j) { j["nonce"] = base64_encode(Bytes(11, 1)); }); }, UNREADABLE_KEY, {}},
        Corruption{"nonce_13_bytes", [](Vault& v) { v.edit_stored([](Json& j) { j["nonce"] = base64_encode(Bytes(13, 1)); }); }, UNREADABLE_KEY, {}},
        Corruption{"nonce_with_space",
                   [](Vault& v) { v.edit_stored([](Json& j) { j["nonce"] = " " + j["nonce"].get<std::string>(); }); }, UNREADABLE_KEY, {}},
        Corruption{"ciphertext_without_padding",
                   [](Vault& v) {
                     v.edit_stored([](Json& j) {
                       // The stored key gives 32 sealed bytes, which is 44 characters with one
                       // `=`. Removing it leaves 43, not a multiple of 4, so strict decoding
                       // refuses it.
                       auto c = j["ciphertext"].get<std::string>();
                       while (!c.empty() && c.back() == '=') c.pop_back();
                       // Covers sealed lengths that divide by three and have no padding to remove:
                       // dropping one character still leaves a length that is not a multiple of 4.
                       if (c.size() % 4 == 0) c.pop_back();
                       j["ciphertext"] = c;
                     });
                   },
                   UNREADABLE_KEY, {}},
        Corruption{"tag_changed",
                   [](Vault& v) { v.edit_stored([](Json& j) { j["ciphertext"] = flip_last_byte(j["ciphertext"]); }); }, UNDECRYPTABLE, {}},
        Corruption{"sealed_byte_changed",
                   [](Vault& v) { v.edit_stored([](Json& j) { j["ciphertext"] = flip_first_byte(j["ciphertext"]); }); }, UNDECRYPTABLE, {}},
        Corruption{"shorter_than_tag",
                   [](Vault& v) { v.edit_stored([](Json& j) { j["ciphertext"] = base64_encode(Bytes(15, 2)); }); }, UNDECRYPTABLE, {}},
        Corruption{"plain_not_utf8",
                   [](Vault& v) {
                     // The real data key is needed so that the text decrypts properly. The byte
                     // 0xFF never occurs in UTF-8, so only the check for valid text is left to
                     // fail.
                     const auto key = read_file(v.data_file);
                     v.edit_stored([&](Json& j) { j["ciphertext"] = sealed_with(key, j["nonce"], "sk-\xFF"); });
                   },
                   "The saved API key is not valid text.", {}}),
    [](const testing::TestParamInfo<Corruption>& info) { return std::string(info.param.name); });

TEST_F(Vault, ReadersAcceptExtraKeysAndThePositionalForm) {
  ASSERT_TRUE(store.save("sk-test-abcdefgh"));
  const auto json = stored();
  // An unknown key is ignored, unlike the duplicate key in the corruption table, which makes the
  // whole file unreadable.
  write_file(sealed_file, Json{{"extra", {1, 2}}, {"nonce", json["nonce"]}, {"ciphertext", json["ciphertext"]},
                               {"masked", json["masked"]}}.dump());
  EXPECT_EQ(*store.reveal(), "sk-test-abcdefgh");
  // The positional form is an array in the fixed order nonce, ciphertext, masked.
  write_file(sealed_file, Json::array({json["nonce"], json["ciphertext"], json["masked"]}).dump());
  EXPECT_EQ(*store.reveal(), "sk-test-abcdefgh");
  EXPECT_EQ(commands::key_status(app)->masked, "sk-••••efgh");
}

// Both key files are read when the page asks for the key's status at every start: a
// FIFO at either must not hold the main thread.
TEST_F(Vault, AFifoAtAKeyFileIsRefusedWithoutBlocking) {
  for (const fs::path* planted : {&sealed_file, &data_file}) {
    SCOPED_TRACE(planted->string());
    ASSERT_TRUE(store.save("sk-test-abcdefgh"));
    fs::remove(*planted);
    ASSERT_TRUE(plumea_test::make_fifo(*planted));
    // Starts out as a success, so the check below holds only if the reveal really ran and returned
    // an error.
    plumea_lib::Result<std::string> revealed = std::string();
    ASSERT_TRUE(plumea_test::returns_without_blocking(*planted, [&] { revealed = store.reveal(); }))
        << "the read blocked on the FIFO";
    EXPECT_FALSE(revealed);
    // Clears the FIFO away so that the next round's save starts with no special file in its path.
    fs::remove(*planted);
  }
}

TEST_F(Vault, MissingFilesFollowTheStateTable) {
  // Nothing has been saved yet, so even the folder is missing. That counts as having no key and
  // not as a read error.
  EXPECT_EQ(store.reveal().error(), NO_KEY);
  ASSERT_TRUE(store.save("sk-test-abcdefgh"));
  const auto data_key = read_file(data_file);

  // Sealed key gone, data key left: no key, and the next save reuses the data key.
  fs::remove(sealed_file);
  EXPECT_EQ(store.reveal().error(), NO_KEY);
  EXPECT_FALSE(commands::key_status(app)->saved);
  ASSERT_TRUE(store.save("sk-test-abcdefgh"));
  EXPECT_EQ(read_file(data_file), data_key);

  // Data key gone: status still says saved; a reveal makes a new data key and fails.
  fs::remove(data_file);
  EXPECT_TRUE(commands::key_status(app)->saved);
  // The fresh data key cannot open what was sealed under the lost one, so the tag check fails. The
  // old API key is gone for good and has to be saved again.
  EXPECT_EQ(store.reveal().error(), UNDECRYPTABLE);
  EXPECT_EQ(read_file(data_file).size(), 32u);
  EXPECT_EQ(mode_of(data_file), 0600u);
}

TEST_F(Vault, DeleteRemovesBothFilesAndStopsAtTheFirstFailure) {
  // Deleting when nothing is saved succeeds, so callers need not ask for the status first.
  EXPECT_EQ(store.delete_key()->to_json().dump(), R"({"saved":false,"masked":null})");
  ASSERT_TRUE(store.save("sk-test-abcdefgh"));
  fs::remove(sealed_file);
  ASSERT_TRUE(store.delete_key());
  EXPECT_FALSE(fs::exists(data_file));  // an orphaned data key goes too
  EXPECT_TRUE(fs::is_directory(folder));

  ASSERT_TRUE(store.save("sk-test-abcdefgh"));
  fs::remove(sealed_file);
  // A folder where the sealed file belongs cannot be removed as a file, which forces the first
  // removal to fail.
  fs::create_directories(sealed_file / "inside");
  auto removed = store.delete_key();
  ASSERT_FALSE(removed);
  EXPECT_EQ(removed.error(), "Unable to remove " + sealed_file.string() + ": Is a directory (os error 21)");
  // The sealed key goes first and the data key second. After a failure on the first, the data key
  // is kept, so a sealed key that is still there is not cut off from it.
  EXPECT_TRUE(fs::exists(data_file));
}

TEST_F(Vault, FolderThatCannotBeCreated) {
  fs::create_directories(folder.parent_path().parent_path());
  // The parent of the config folder becomes a regular file, so making the folder beneath it fails
  // with error 20.
  write_file(folder.parent_path(), "a file where a folder should be");
  auto status = store.save("sk-test-abcdefgh");
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error(), "Unable to create " + folder.string() + ": Not a directory (os error 20)");
}

// Both a save and a reveal can create the data key, and here neither file exists at the start. If
// two threads each made one, a key could end up sealed under a data key that was then overwritten.
TEST_F(Vault, RevealsAndSavesAtOnceNeverSplitTheDataKey) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([this, t] {
      for (int i = 0; i < 20; ++i) {
        // Threads 0 and 2 save while 1 and 3 reveal, 20 times each. The results are dropped
        // because an early reveal may rightly find no key yet.
        if (t % 2 == 0) {
          (void)store.save("sk-test-concurrent");
        } else {
          (void)store.reveal();
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // Every save writes the same text, so the expected key does not depend on which thread came
  // last. This reveal fails if the two files no longer belong together.
  EXPECT_EQ(*store.reveal(), "sk-test-concurrent");
}

TEST(KeyCommands, StatusSaveDeleteThroughTheConfigFolder) {
  TempDir temp;
  FakeApp app(temp.path());
  EXPECT_EQ(commands::key_status(app)->to_json().dump(), R"({"saved":false,"masked":null})");
  EXPECT_FALSE(fs::exists(app.config_dir()));  // asking creates nothing
  EXPECT_EQ(commands::save_key(app, "  ").error(), "Enter an API key before saving.");
  auto saved = commands::save_key(app, "sk-proj-0123456789");
  ASSERT_TRUE(saved);
  // The mask returned by the save must match the one read back from disk.
  EXPECT_EQ(saved->masked, commands::key_status(app)->masked);
  EXPECT_EQ(commands::delete_key(app)->to_json().dump(), R"({"saved":false,"masked":null})");
  EXPECT_FALSE(commands::key_status(app)->saved);

  // From here on the app cannot name its config folder, so each command has to pass that failure
  // on with the same opening words.
  app.config_error = "No home folder";
  // Braces around the three calls work only because they share one result type. They run in the
  // order written, before the loop body starts.
  for (const auto& failed : {commands::key_status(app), commands::save_key(app, "sk-x"), commands::delete_key(app)}) {
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "Unable to find the app config directory: No home folder");
  }
}

}  // namespace
