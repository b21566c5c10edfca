/*
 * Decides whether a whole path fits a glob pattern, and turns literal text into a pattern for
 * itself. Both strings are cut at "/", and match_from walks the two lists side by side, leaving
 * each pair of names to component_match, which asks bracket_match about "[...]". Only "**" can
 * span names, so it is tried by recursion in match_from, while "*" is settled within one name.
 */
#include "glob.hpp"

#include <vector>

namespace plumea::shell {

namespace {

// Empty parts are kept: "/a/b" gives "", "a", "b", while "/a/" ends in an extra "" and so differs
// from "/a". The parts are views into `text`, which must outlive them.
std::vector<std::string_view> split(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find('/', start);
    if (end == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

// Matches a bracket expression starting at pattern[i] == '['. Sets `next` past it.
// A "[" without its closing "]" is a literal character.
bool bracket_match(std::string_view pattern, std::size_t i, char c, std::size_t& next, bool& is_bracket) {
  std::size_t j = i + 1;
  bool negate = false;
  if (j < pattern.size() && (pattern[j] == '!' || pattern[j] == '^')) {
    negate = true;
    ++j;
  }
  bool matched = false;
  bool first = true;
  // `first` makes a "]" right after the opening a member, which the "[]]" written by glob_escape
  // relies on.
  while (j < pattern.size() && (first || pattern[j] != ']')) {
    first = false;
    char lo = pattern[j];
    char hi = lo;
    // A "-" just before the closing "]" is no range: "[a-]" holds "a" and "-".
    if (j + 2 < pattern.size() && pattern[j + 1] == '-' && pattern[j + 2] != ']') {
      hi = pattern[j + 2];
      j += 3;
    } else {
      j += 1;
    }
    if (c >= lo && c <= hi) matched = true;
  }
  if (j >= pattern.size()) {
    is_bracket = false;
    return false;
  }
  is_bracket = true;
  next = j + 1;
  return matched != negate;
}

// One path component against one pattern component (no "/" in either).
bool component_match(std::string_view pattern, std::string_view name) {
  // A leading dot is reached only by a literal dot.
  if (!name.empty() && name.front() == '.' && (pattern.empty() || pattern.front() != '.')) return false;

  std::size_t p = 0, n = 0;
  std::size_t star_p = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size()) {
      char pc = pattern[p];
      if (pc == '*') {
        while (p < pattern.size() && pattern[p] == '*') ++p;
        star_p = p;
        star_n = n;
        continue;
      }
      if (pc == '?') {
        ++p;
        ++n;
        continue;
      }
      if (pc == '[') {
        std::size_t next = 0;
        bool is_bracket = false;
        bool ok = bracket_match(pattern, p, name[n], next, is_bracket);
        if (is_bracket) {
          if (ok) {
            p = next;
            ++n;
            continue;
          }
        } else if (name[n] == '[') {
          ++p;
          ++n;
          continue;
        }
      } else if (pc == name[n]) {
        ++p;
        ++n;
        continue;
      }
    }
    // On a mismatch the latest star takes one more character and matching resumes behind it. "*ab"
    // against "aab" fails at the second "a", restarts with the star holding one "a", and then
    // succeeds.
    if (star_p == std::string_view::npos) return false;
    p = star_p;
    n = ++star_n;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool match_from(const std::vector<std::string_view>& pattern, std::size_t pi,
                const std::vector<std::string_view>& path, std::size_t ni) {
  while (pi < pattern.size()) {
    if (pattern[pi] == "**") {
      // Collapse repeated "**" and try every split point; it never consumes dot names.
      while (pi + 1 < pattern.size() && pattern[pi + 1] == "**") ++pi;
      for (std::size_t k = ni;; ++k) {
        if (match_from(pattern, pi + 1, path, k)) return true;
        if (k >= path.size() || (!path[k].empty() && path[k].front() == '.')) return false;
      }
    }
    if (ni >= path.size() || !component_match(pattern[pi], path[ni])) return false;
    ++pi;
    ++ni;
  }
  return ni == path.size();
}

}  // namespace

bool glob_match(std::string_view pattern, std::string_view path) {
  return match_from(split(pattern), 0, split(path), 0);
}

// "a[1]*" becomes "a[[]1[]][*]". A leading dot stays a plain dot, so the pattern still reaches a
// dot name.
std::string glob_escape(std::string_view literal) {
  std::string escaped;
  escaped.reserve(literal.size());
  for (char c : literal) {
    switch (c) {
      case '*': escaped += "[*]"; break;
      case '?': escaped += "[?]"; break;
      case '[': escaped += "[[]"; break;
      case ']': escaped += "[]]"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

}  // namespace plumea::shell
