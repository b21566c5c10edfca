#pragma once
// Text helpers of the reminder subsystem: UTF-8 checks, trimming of Unicode white space,
// and the system's error text in the form the subsystem's messages carry.

#include <filesystem>
#include <string>
#include <string_view>

namespace plumea_lib::reminders {

bool is_valid_utf8(std::string_view bytes);

// The path as UTF-8 for messages; bytes that are not UTF-8 become U+FFFD.
std::string display_path(const std::filesystem::path& path);

// Removes characters with the Unicode White_Space property at both ends only.
std::string_view trim_white_space(std::string_view text);

// "{strerror} (os error {n})"
std::string os_error_text(int error_number);

}  // namespace plumea_lib::reminders
