// The key files in the configuration folder: the sealed key's text alone, then both
// files as found on disk (the first input byte sizes the data key file) through the
// key store's own reading and opening.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "openai/base64.hpp"
#include "openai/secrets.hpp"
#include "scratch_folder.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path& folder() {
  static const fs::path path = [] {
    const fs::path& made = plumea_fuzz::scratch_folder("plumea-fuzz-keys");
    fs::permissions(made, fs::perms::owner_all);
    return made;
  }();
  return path;
}

void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace plumea_lib::openai;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto stored = secrets::parse_stored_key(text)) {
    (void)base64_decode(stored->nonce);
    (void)base64_decode(stored->ciphertext);
    (void)secrets::serialize_stored_key(*stored);
  }
  if (size == 0) return 0;
  const std::size_t data_key_size = std::min<std::size_t>(data[0] % 64, size - 1);
  write_file(folder() / secrets::DATA_KEY_FILE, text.substr(1, data_key_size));
  write_file(folder() / secrets::SEALED_KEY_FILE, text.substr(1 + data_key_size));
  const secrets::KeyStore store(folder());
  (void)store.read_stored();
  (void)store.reveal();
  return 0;
}
