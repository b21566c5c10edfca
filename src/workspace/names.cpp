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
  // "/" becomes "_", and a "_", "\" or "%" of the label itself is escaped ("%5F", "%5C",
  // "%25"), so each name stands for one label only: a/b.md and a_b.md no longer share one
  // backup. A label without those three keeps the name its backup always had. The page
  // names its kept versions the same way.
  std::string flat;
  flat.reserve(label.size());
  for (char c : label) {
    switch (c) {
      case '/': flat += '_'; break;
      case '_': flat += "%5F"; break;
      case '\\': flat += "%5C"; break;
      case '%': flat += "%25"; break;
      default: flat += c;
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
