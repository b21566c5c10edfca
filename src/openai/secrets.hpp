#pragma once
// The API key vault. The key is sealed with ChaCha20-Poly1305 (IETF, 12-byte nonce)
// under a random 32-byte data key; both files lie in the key folder:
//   openai-key.data  the raw data key (0600)
//   openai-key.enc   {"nonce","ciphertext","masked"} as compact JSON (0600)
// KeyStore is the only code that touches these files. Every public operation holds one
// process-wide lock, so a reveal on a worker thread never interleaves with a save or a
// delete on the main thread. No operation returns the key except `reveal`, whose
// caller sends it only to the OpenAI API.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "lib/app_handle.hpp"
#include "lib/result.hpp"

namespace plumea_lib::openai::secrets {

inline constexpr std::string_view DATA_KEY_FILE = "openai-key.data";
inline constexpr std::string_view SEALED_KEY_FILE = "openai-key.enc";

// The longest API key taken, in bytes as typed: real keys are a few hundred, and a
// longer text can only be a paste gone wrong that would cost seconds to seal and could
// never be sent in a request header.
inline constexpr std::size_t max_key_bytes = 4096;
// "An API key is at most 4096 bytes long; this one has {n}."
std::string key_too_long_message(std::size_t bytes);

struct StoredKey {
  std::string nonce;
  std::string ciphertext;
  std::string masked;
};

struct KeyStatus {
  bool saved = false;
  std::optional<std::string> masked;

  Json to_json() const;
};

// The preview of a trimmed key: the first 3 characters, four bullets and the last 4
// when it has more than 8 characters, otherwise one bullet per character.
std::string mask(std::string_view trimmed_key);

// Reads the text of `openai-key.enc`: a JSON object with the three strings (each once),
// or an array of them in order. Nothing is returned for any other text.
std::optional<StoredKey> parse_stored_key(std::string_view text);
std::string serialize_stored_key(const StoredKey& stored);

class KeyStore {
 public:
  explicit KeyStore(std::filesystem::path folder) : m_folder(std::move(folder)) {}

  const std::filesystem::path& folder() const { return m_folder; }

  Result<KeyStatus> save(std::string_view key) const;
  Result<std::string> reveal() const;
  Result<KeyStatus> delete_key() const;
  Result<std::optional<StoredKey>> read_stored() const;

 private:
  std::filesystem::path m_folder;
};

}  // namespace plumea_lib::openai::secrets
