// The texts labels carry for names on disk. Input: taken once as a name's bytes and once
// as a text from the page. Every name has a text that leads back to exactly its bytes;
// a text the page sends leads to at most one name, whose text it is, and never turns
// into a "/", a NUL or a "." that was not written as itself.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "workspace/text.hpp"

namespace {

std::size_t count(std::string_view s, char c) {
  std::size_t n = 0;
  for (char x : s) n += x == c;
  return n;
}

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace ws = plumea_lib::workspace;
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  // As a name on disk.
  const std::string text = ws::name_text(input);
  const auto back = ws::name_bytes(text);
  check(back.has_value() && *back == input);
  check(ws::lossy_utf8(text) == text);  // the text is UTF-8
  check(ws::has_escaped_bytes(text) == (text != input));

  // As a text from the page.
  if (auto bytes = ws::name_bytes(input)) {
    check(ws::name_text(*bytes) == input);
    for (char c : {'/', '\0', '.'}) check(count(*bytes, c) == count(input, c));
  }
  return 0;
}
