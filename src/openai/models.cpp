/*
 * Checks a model id against a list of allowed ids. After trimming, the match is exact and
 * case-sensitive: " gpt-5 " gives "gpt-5", while "GPT-5" is refused.
 */
#include "models.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "unicode.hpp"

namespace plumea_lib::openai::models {

Result<std::string> validate(std::string_view model, std::span<const std::string_view> allowed,
                             std::string_view category) {
  const auto trimmed = trim(model);
  if (std::find(allowed.begin(), allowed.end(), trimmed) != allowed.end()) return std::string(trimmed);
  return fail(fmt::format("\"{}\" is not an approved {} model. Choose one of: {}.", trimmed, category,
                          fmt::join(allowed, ", ")));
}

}  // namespace plumea_lib::openai::models
