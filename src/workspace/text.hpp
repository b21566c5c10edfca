#pragma once
// Turning path bytes into the texts that replies and messages carry.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace plumea_lib::workspace {

// The bytes as UTF-8 text, each invalid sequence (its maximal ill-formed subpart)
// replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);
// The same, telling whether anything was replaced.
std::string lossy_utf8(std::string_view bytes, bool& replaced);

// Names as labels carry them, so that every name the disk holds has a text the page can
// hand back for exactly that name. Valid UTF-8 stays as it is. Each byte that is not
// part of a well-formed sequence (always 0x80..0xFF) becomes the private-use character
// U+10FE00 + byte. A name that really holds one of those 128 characters has that
// character's four bytes escaped the same way, so no two names share a text. Escaped
// bytes are never "/", "." or NUL: a label's pieces keep their meaning.
std::string name_text(std::string_view bytes);
// The bytes `text` stands for, or nothing when `text` is not what name_text makes of
// any bytes (not UTF-8, or escapes that spell well-formed UTF-8 the name would carry
// as itself), so every name is reached by one text only.
std::optional<std::string> name_bytes(std::string_view text);
// Whether `text` holds an escaped byte.
bool has_escaped_bytes(std::string_view text);

// A path's text for messages (lossy: for people, not for finding the path again).
std::string display(const std::filesystem::path& path);

// The same, for a path that comes back in a refusal: one longer than any path the
// system takes is cut (between characters) and marked "…", so a refusal never costs
// more than the path could ever be worth.
std::string display_echo(std::string_view bytes);
inline constexpr std::size_t max_echoed_bytes = 4096;

// The text without Unicode White_Space characters at either end. The input is UTF-8.
std::string trim_white_space(std::string_view text);

// Lowercases the letters whose lowercase form is ASCII (A-Z and the Kelvin sign,
// which lowercases to "k"). Enough to compare against ASCII extensions with Unicode
// rules, since no other character lowercases into ASCII.
std::string lowercase_to_ascii(std::string_view text);

}  // namespace plumea_lib::workspace
