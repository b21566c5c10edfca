/*
 * Keeps one API key encrypted on disk and gives it back on request. Saving trims the typed text,
 * reads or creates the random data key, encrypts under a fresh nonce and swaps the resulting JSON
 * file in whole; revealing walks the same path backwards. A store carries only its folder path, so
 * each operation works from what is on disk at that moment. The public operations take the shared
 * lock once and then call helpers that expect it to be held. The low-level file helpers report
 * errno values, which their callers turn into messages.
 */
#include "secrets.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <mutex>
#include <set>

#include <fmt/format.h>
#include <sodium.h>

#include "base64.hpp"
#include "os_error.hpp"
#include "unicode.hpp"

namespace plumea_lib::openai::secrets {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t DATA_KEY_BYTES = crypto_aead_chacha20poly1305_ietf_KEYBYTES;
constexpr std::size_t NONCE_BYTES = crypto_aead_chacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t TAG_BYTES = crypto_aead_chacha20poly1305_ietf_ABYTES;
static_assert(DATA_KEY_BYTES == 32 && NONCE_BYTES == 12 && TAG_BYTES == 16);

constexpr const char* NO_KEY = "No OpenAI API key is saved. Add one in Settings, under AI & Data.";
// Three stages of damage have their own message: this one for text that is not the expected JSON,
// UNREADABLE_KEY for bad base64 or a wrong nonce length, and UNDECRYPTABLE for a ciphertext that
// is too short or fails its tag check.
constexpr const char* UNREADABLE_FILE =
    "The saved API key file could not be read. Delete the saved key in Settings and save it again.";
constexpr const char* UNREADABLE_KEY = "The saved API key is unreadable.";
constexpr const char* UNDECRYPTABLE =
    "The saved API key could not be decrypted. Delete it in Settings and save it again.";

// Every operation on the key files runs under this lock: two data keys must never be
// made at once, and a reveal never reads a file that a save is replacing.
std::mutex& key_files_lock() {
  static std::mutex lock;
  return lock;
}

// The data key, wiped from memory when dropped.
struct DataKey {
  std::array<unsigned char, DATA_KEY_BYTES> bytes{};
  ~DataKey() { sodium_memzero(bytes.data(), bytes.size()); }
};

bool is_present(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Opened without blocking and read only when it is a regular file: a FIFO planted at a
// key file's name must not hold the main thread.
Result<std::string, int> read_whole(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(errno);
  struct stat st {};
  // The errno value is taken before close runs, because close may overwrite it.
  const int status_error = ::fstat(fd, &st) != 0 ? errno
                           : S_ISREG(st.st_mode) ? 0
                           : S_ISDIR(st.st_mode) ? EISDIR
                                                 : EINVAL;
  if (status_error != 0) {
    ::close(fd);
    return fail(status_error);
  }
  std::string out;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return fail(error);
    }
    if (n == 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

Result<void, int> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    // A write may take fewer bytes than offered: if 20 of 32 go out, the next round offers the
    // remaining 12.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::fsync(fd) != 0) return fail(errno);
  return {};
}

// Flushes the folder entry so that a finished rename survives a power loss. It is best effort: the
// new file is already in place, so a failure here is not reported.
void sync_folder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// A new file that is private from the moment it exists: it is created exclusively with
// mode 0600 and never follows a link.
Result<void, int> write_new_private_file(const fs::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return fail(errno);
  auto written = write_all(fd, bytes);
  ::close(fd);
  // A partly written file must not stay behind: its name would count as present, and a short data
  // key would then fail the length check on each later use.
  if (!written) {
    ::unlink(path.c_str());
    return fail(written.error());
  }
  return {};
}

// Replaces `path` whole: the bytes go to a private temporary file beside it (mkstemp
// creates it exclusively with mode 0600), which then takes the target's place, so a
// failure at any point leaves the earlier file as it was.
Result<void, int> replace_private_file(const fs::path& path, std::string_view bytes) {
  // The temporary file shares the target's folder because rename cannot cross file systems.
  // mkstemp overwrites the six X characters in this string, which therefore holds the real name
  // afterwards.
  std::string temp = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return fail(errno);
  auto written = write_all(fd, bytes);
  ::close(fd);
  if (written && ::rename(temp.c_str(), path.c_str()) != 0) written = fail(errno);
  if (!written) {
    ::unlink(temp.c_str());
    return fail(written.error());
  }
  sync_folder(path.parent_path());
  return {};
}

Result<void> ensure_directory(const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    // Missing parents get default permissions; only the last component is made private.
    if (folder.has_parent_path()) fs::create_directories(folder.parent_path(), ec);
    if (ec) return fail(fmt::format("Unable to create {}: {}", folder.string(), os_error_text(ec)));
    // The key folder itself is private from the moment it exists.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      return fail(fmt::format("Unable to create {}: {}", folder.string(), os_error_text(errno)));
    }
  }
  // Runs for an existing folder as well, so one that was left open to others is tightened before a
  // key file is written into it.
  if (::chmod(folder.c_str(), 0700) != 0) {
    return fail(fmt::format("Unable to set permissions on {}: {}", folder.string(), os_error_text(errno)));
  }
  return {};
}

Result<void> ensure_sodium() {
  // sodium_init returns 1 when the library is already set up, so only a negative result is a
  // failure and repeated calls do no harm.
  if (sodium_init() < 0) return fail("Unable to prepare the encryption key.");
  return {};
}

// Returns the stored data key, or makes and stores a new one when the file is absent. That also
// holds when reveal calls it: a ciphertext sealed under a lost data key then fails its tag check
// against the new one.
Result<DataKey> sealing_key(const fs::path& folder) {
  const auto path = folder / DATA_KEY_FILE;
  DataKey key;
  if (is_present(path)) {
    auto bytes = read_whole(path);
    if (!bytes) return fail(fmt::format("Unable to read the stored data key: {}", os_error_text(bytes.error())));
    // The copy below fills a fixed 32-byte array, so any other length has to be turned away first.
    if (bytes->size() != DATA_KEY_BYTES) {
      sodium_memzero(bytes->data(), bytes->size());
      return fail("The stored data key is the wrong length. Delete the saved key in Settings and save it again.");
    }
    std::copy(bytes->begin(), bytes->end(), key.bytes.begin());
    sodium_memzero(bytes->data(), bytes->size());
  } else {
    if (sodium_init() < 0) return fail("Unable to generate a data key.");
    randombytes_buf(key.bytes.data(), key.bytes.size());
    PLUMEA_TRY_VOID(ensure_directory(folder));
    auto written = write_new_private_file(
        path, std::string_view(reinterpret_cast<const char*>(key.bytes.data()), key.bytes.size()));
    if (!written) return fail(fmt::format("Unable to write the data key: {}", os_error_text(written.error())));
  }
  // The branch that reads an existing file has not set up libsodium yet; after this call both
  // branches hand back a key that is ready for use.
  PLUMEA_TRY_VOID(ensure_sodium());
  return key;
}

// The caller must hold the key files' lock. The mutex is not recursive, so reveal uses this helper
// instead of read_stored. A missing file is a success with an empty optional, while a file that
// cannot be read or parsed is a failure.
Result<std::optional<StoredKey>> read_stored_unlocked(const fs::path& folder) {
  const auto path = folder / SEALED_KEY_FILE;
  if (!is_present(path)) return std::optional<StoredKey>{};
  auto text = read_whole(path);
  if (!text) return fail(fmt::format("Unable to read the saved API key: {}", os_error_text(text.error())));
  auto stored = parse_stored_key(*text);
  if (!stored) return fail(UNREADABLE_FILE);
  return stored;
}

}  // namespace

Json KeyStatus::to_json() const {
  Json out = Json::object();
  out["saved"] = saved;
  out["masked"] = masked ? Json(*masked) : Json(nullptr);
  return out;
}

std::string mask(std::string_view key) {
  const std::size_t chars = count_chars(key);
  std::string out;
  if (chars <= 8) {
    for (std::size_t i = 0; i < chars; ++i) out += "\u2022";
    return out;
  }
  // Byte offsets of the end of the 3rd character and the start of the 4th-last.
  std::size_t head = 0, seen = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx, so skipping them moves head over whole
  // characters. For "sk-abcdefgh", 11 characters, head stops at 3 and tail at 7, giving "sk-",
  // four bullets and "efgh".
  while (seen < 3) {
    ++head;
    while (head < key.size() && (static_cast<unsigned char>(key[head]) & 0xC0) == 0x80) ++head;
    ++seen;
  }
  std::size_t tail = key.size();
  for (seen = 0; seen < 4; ++seen) {
    --tail;
    while (tail > 0 && (static_cast<unsigned char>(key[tail]) & 0xC0) == 0x80) --tail;
  }
  out.append(key.substr(0, head));
  out += "\u2022\u2022\u2022\u2022";
  out.append(key.substr(tail));
  return out;
}

std::optional<StoredKey> parse_stored_key(std::string_view text) {
  bool duplicate = false;
  std::set<std::string> seen;
  const Json::parser_callback_t watch_keys = [&](int depth, Json::parse_event_t event, Json& parsed) {
    // The parser alone would accept a repeated key without complaint, so the names are collected
    // as they are read. Depth 1 means the outermost object; a repeat there refuses the text even
    // when the name is not one of the three needed.
    if (event == Json::parse_event_t::key && depth == 1 && !seen.insert(parsed.get<std::string>()).second) {
      duplicate = true;
    }
    return true;
  };
  const Json value = Json::parse(text, watch_keys, /*allow_exceptions=*/false);
  if (value.is_discarded() || duplicate) return std::nullopt;
  auto field = [&](const Json& v) -> std::optional<std::string> {
    if (!v.is_string()) return std::nullopt;
    return v.get<std::string>();
  };
  std::optional<std::string> nonce, ciphertext, masked;
  if (value.is_object()) {
    // Indexing a const JSON object with a missing key is undefined behaviour, so presence is
    // checked before the reads below. Extra keys are tolerated.
    if (!value.contains("nonce") || !value.contains("ciphertext") || !value.contains("masked")) return std::nullopt;
    nonce = field(value["nonce"]);
    ciphertext = field(value["ciphertext"]);
    masked = field(value["masked"]);
  } else if (value.is_array() && value.size() == 3) {
    nonce = field(value[0]);
    ciphertext = field(value[1]);
    masked = field(value[2]);
  }
  // Catches what the branches let through: a field that is not a string, an array of another
  // length, or a bare value such as a number.
  if (!nonce || !ciphertext || !masked) return std::nullopt;
  return StoredKey{std::move(*nonce), std::move(*ciphertext), std::move(*masked)};
}

std::string serialize_stored_key(const StoredKey& stored) {
  // The file lists its keys in this order.
  nlohmann::ordered_json out;
  out["nonce"] = stored.nonce;
  out["ciphertext"] = stored.ciphertext;
  out["masked"] = stored.masked;
  return out.dump();
}

std::string key_too_long_message(std::size_t bytes) {
  return fmt::format("An API key is at most {} bytes long; this one has {}.", max_key_bytes, bytes);
}

Result<KeyStatus> KeyStore::save(std::string_view typed) const {
  // The limit applies before trimming, so 4096 bytes pass and 4097 are refused even if the last
  // one is a space.
  if (typed.size() > max_key_bytes) return fail(key_too_long_message(typed.size()));
  const auto key = trim(typed);
  if (key.empty()) return fail("Enter an API key before saving.");
  std::lock_guard guard(key_files_lock());
  PLUMEA_TRY(data_key, sealing_key(m_folder));

  if (sodium_init() < 0) return fail("Unable to generate a nonce.");
  std::array<unsigned char, NONCE_BYTES> nonce{};
  // The data key is reused from save to save, so each save needs a new nonce: repeating one under
  // the same key would break the cipher's secrecy and its tag.
  randombytes_buf(nonce.data(), nonce.size());

  // The cipher keeps the length and appends a 16-byte tag, so a 51-byte key needs 67 bytes.
  Bytes sealed(key.size() + TAG_BYTES);
  unsigned long long sealed_size = 0;
  if (crypto_aead_chacha20poly1305_ietf_encrypt(sealed.data(), &sealed_size,
                                                reinterpret_cast<const unsigned char*>(key.data()), key.size(),
                                                nullptr, 0, nullptr, nonce.data(), data_key.bytes.data()) != 0) {
    return fail("Unable to encrypt the API key.");
  }
  sealed.resize(sealed_size);

  // The masked preview is stored unencrypted, which lets read_stored supply it without the data
  // key.
  StoredKey stored{base64_encode(nonce.data(), nonce.size()), base64_encode(sealed), mask(key)};
  std::string text;
  // Dumping JSON throws on invalid UTF-8, which the preview can contain when the typed text did.
  // The file is not touched until later, so an earlier saved key survives this failure.
  try {
    text = serialize_stored_key(stored);
  } catch (const std::exception& error) {
    return fail(fmt::format("Unable to serialize the stored key: {}", error.what()));
  }
  // Needed although sealing_key may have done it: that helper prepares the folder only when it
  // creates a data key.
  PLUMEA_TRY_VOID(ensure_directory(m_folder));
  auto written = replace_private_file(m_folder / SEALED_KEY_FILE, text);
  if (!written) return fail(fmt::format("Unable to write the API key: {}", os_error_text(written.error())));
  return KeyStatus{true, std::move(stored.masked)};
}

Result<std::optional<StoredKey>> KeyStore::read_stored() const {
  std::lock_guard guard(key_files_lock());
  return read_stored_unlocked(m_folder);
}

Result<std::string> KeyStore::reveal() const {
  std::lock_guard guard(key_files_lock());
  PLUMEA_TRY(stored, read_stored_unlocked(m_folder));
  if (!stored) return fail(NO_KEY);
  auto nonce = base64_decode(stored->nonce);
  // Decryption reads exactly 12 bytes through a bare pointer, so a shorter nonce would be read
  // past its end.
  if (!nonce || nonce->size() != NONCE_BYTES) return fail(UNREADABLE_KEY);
  auto sealed = base64_decode(stored->ciphertext);
  if (!sealed) return fail(UNREADABLE_KEY);
  PLUMEA_TRY(data_key, sealing_key(m_folder));
  // The sizes are unsigned: without this check, 10 minus 16 would wrap to a huge length in the
  // allocation below.
  if (sealed->size() < TAG_BYTES) return fail(UNDECRYPTABLE);

  std::string key(sealed->size() - TAG_BYTES, '\0');
  unsigned long long key_size = 0;
  // The tag is verified here, so a changed ciphertext, nonce or data key yields an error instead
  // of garbage. No additional data is passed, which must match the call in save.
  if (crypto_aead_chacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(key.data()), &key_size, nullptr,
                                                sealed->data(), sealed->size(), nullptr, 0, nonce->data(),
                                                data_key.bytes.data()) != 0) {
    return fail(UNDECRYPTABLE);
  }
  key.resize(key_size);
  if (!is_valid_utf8(key)) {
    sodium_memzero(key.data(), key.size());
    return fail("The saved API key is not valid text.");
  }
  return key;
}

Result<KeyStatus> KeyStore::delete_key() const {
  std::lock_guard guard(key_files_lock());
  // The sealed file goes first: if the second removal fails, what remains is a data key with
  // nothing to open. Absent files are skipped, so deleting twice succeeds.
  for (auto name : {SEALED_KEY_FILE, DATA_KEY_FILE}) {
    const auto path = m_folder / name;
    if (!is_present(path)) continue;
    if (::unlink(path.c_str()) != 0) {
      return fail(fmt::format("Unable to remove {}: {}", path.string(), os_error_text(errno)));
    }
  }
  return KeyStatus{false, std::nullopt};
}

}  // namespace plumea_lib::openai::secrets
