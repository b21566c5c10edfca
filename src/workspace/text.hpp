#pragma once
// Turning path bytes into the texts that replies and messages carry.

#include <filesystem>
#include <string>
#include <string_view>

namespace plumea_lib::workspace {

// The bytes as UTF-8 text, each invalid sequence (its maximal ill-formed subpart)
// replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);
// The same, telling whether anything was replaced.
std::string lossy_utf8(std::string_view bytes, bool& replaced);

// A path's text for messages and replies.
std::string display(const std::filesystem::path& path);

// The text without Unicode White_Space characters at either end. The input is UTF-8.
std::string trim_white_space(std::string_view text);

// Lowercases the letters whose lowercase form is ASCII (A-Z and the Kelvin sign,
// which lowercases to "k"). Enough to compare against ASCII extensions with Unicode
// rules, since no other character lowercases into ASCII.
std::string lowercase_to_ascii(std::string_view text);

}  // namespace plumea_lib::workspace
