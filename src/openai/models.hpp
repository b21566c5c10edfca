#pragma once
// The model ids the native side accepts. The page offers the same lists and uses the
// first entry of each as its default.

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "lib/result.hpp"

namespace plumea_lib::openai::models {

inline constexpr std::array<std::string_view, 12> TEXT_MODELS = {
    "gpt-5.6-sol", "gpt-5.6-terra", "gpt-5.6-luna", "gpt-5.5",  "gpt-5.4",    "gpt-5.4-mini",
    "gpt-5.4-nano", "gpt-5.2",      "gpt-5.1",      "gpt-5",    "gpt-5-mini", "gpt-5-nano",
};

inline constexpr std::array<std::string_view, 4> IMAGE_MODELS = {
    "gpt-image-2", "gpt-image-1.5", "gpt-image-1-mini", "gpt-image-1",
};

// The trimmed id when it is exactly one of `allowed`, else the refusal message that
// names the category ("text" or "image") and lists every allowed id in order.
Result<std::string> validate(std::string_view model, std::span<const std::string_view> allowed,
                             std::string_view category);

}  // namespace plumea_lib::openai::models
