#pragma once
// The operating system's error text as the AI module's messages quote it.

#include <cstring>
#include <string>
#include <system_error>

#include <fmt/format.h>

namespace plumea_lib::openai {

inline std::string os_error_text(int error_number) {
  return fmt::format("{} (os error {})", std::strerror(error_number), error_number);
}

inline std::string os_error_text(const std::error_code& error) {
  if (error.category() == std::system_category() || error.category() == std::generic_category()) {
    return os_error_text(error.value());
  }
  return error.message();
}

}  // namespace plumea_lib::openai
