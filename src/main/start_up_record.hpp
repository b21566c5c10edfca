#pragma once
// Builds the start-up record on a thread of its own with an 8 MiB stack, waiting for it.

#include <cstddef>

#include "lib/result.hpp"
#include "manifest/app_context.hpp"

namespace plumea_lib {

inline constexpr std::size_t start_up_record_stack = 8 * 1024 * 1024;

// Fails when the thread cannot be started or the build ends abnormally.
Result<plumea::manifest::AppContext> build_start_up_record(const plumea::manifest::EmbeddedAssetTable& assets);

}  // namespace plumea_lib
