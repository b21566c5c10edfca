#include "names.hpp"

#include <cstdint>

#include <fmt/format.h>

namespace plumea_lib::workspace {

namespace {

// FNV-1a: short, stable across runs, and enough to keep the shortened names of
// different notes apart.
std::uint64_t name_hash(std::string_view text) {
  std::uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

// `text` itself when `fixed` more bytes still fit, else its start and a hash of all of it.
std::string fitted(std::string_view text, std::size_t fixed) {
  if (text.size() + fixed <= name_limit) return std::string(text);
  std::string tag = fmt::format("~{:016x}", name_hash(text));
  std::size_t room = name_limit - fixed - tag.size();
  return std::string(cut_utf8(text, room)) + tag;
}

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::string_view cut_utf8(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  // Step back over continuation bytes (10xxxxxx) to the start of a character.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::string temporary_name(std::string_view name, std::uint64_t nanoseconds) {
  std::string time = std::to_string(nanoseconds);
  std::size_t fixed = 1 + 1 + time.size() + temporary_suffix.size();  // ".", ".", time, suffix
  return fmt::format(".{}.{}{}", fitted(name, fixed), time, temporary_suffix);
}

std::optional<std::uint64_t> temporary_name_time(std::string_view name) {
  if (name.size() > name_limit || !name.starts_with('.') || !name.ends_with(temporary_suffix)) return std::nullopt;
  std::string_view middle = name.substr(1, name.size() - 1 - temporary_suffix.size());
  auto dot = middle.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  std::string_view digits = middle.substr(dot + 1);
  if (!all_digits(digits) || digits.size() > 20) return std::nullopt;
  std::uint64_t time = 0;
  for (char c : digits) {
    auto digit = static_cast<std::uint64_t>(c - '0');
    if (time > (UINT64_MAX - digit) / 10) return std::nullopt;
    time = time * 10 + digit;
  }
  return time;
}

bool is_temporary_name(std::string_view name) { return temporary_name_time(name).has_value(); }

std::string backup_name(std::string_view label) {
  // A label without "_", "\\" or "%" is flattened as it always was ("/" as "_"), so
  // its existing backup stays valid: those labels never share a name, since each "_"
  // of the name stands for a "/". Any other label has those three escaped ("%5F",
  // "%5C", "%25"): its name then holds a "%", which no name of the first kind does, and
  // the escapes keep it apart from every other label's. So a/b.md and a_b.md no longer
  // share one backup.
  const bool plain = label.find_first_of("_\\%") == std::string_view::npos;
  std::string flat;
  flat.reserve(label.size());
  for (char c : label) {
    if (c == '/') {
      flat += '_';
    } else if (!plain && c == '_') {
      flat += "%5F";
    } else if (c == '\\') {
      flat += "%5C";
    } else if (!plain && c == '%') {
      flat += "%25";
    } else {
      flat += c;
    }
  }
  return fitted(flat, 4) + ".bak";
}

std::string conflict_copy_name(std::string_view note_name, std::string_view tag) {
  auto dot = note_name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) dot = note_name.size();
  std::string_view stem = note_name.substr(0, dot);
  std::string_view extension = note_name.substr(dot);
  std::string tail = fmt::format(" (conflict {}){}", tag, extension);
  if (stem.size() + tail.size() > name_limit) stem = cut_utf8(stem, name_limit - tail.size());
  return std::string(stem) + tail;
}

}  // namespace plumea_lib::workspace
