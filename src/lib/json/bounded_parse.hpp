#pragma once
// Reading JSON text from outside (the page's messages, files in the workspace) with a
// bound on nesting. The library's own value type copies, compares and prints
// recursively, so a value nested deeper than the bound is refused while it is read,
// before any copy of it exists. Errors are short fixed descriptions, never the text
// itself (which may be a whole note).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "lib/result.hpp"
#include "lib/bridge/args.hpp"

namespace plumea_lib::json {

// Deep enough for every value the program sends or stores (tool schemas included), far
// below what the recursive copies need of a thread's stack.
inline constexpr std::size_t max_depth = 128;

struct ParseFailure {
  std::string reason;  // "a text holds an unpaired surrogate (at byte 12)", ...
  // Where the failure was met, when it lies under a top-level object's member: that
  // member's key, and under it the key of the nested object's member.
  std::optional<std::string> top_key;
  std::optional<std::string> second_key;
};

// What could be read of a top-level object before the text failed: its scalar members
// "id" and "name", when they came first.
struct Salvage {
  Json id;  // null when unread
  std::optional<std::string> name;
};

struct ParseOutcome {
  Result<Json, ParseFailure> value;
  Salvage salvage;
};

ParseOutcome parse_bounded(std::string_view text, std::size_t depth_limit = max_depth);

// The same, for callers that need only the value or the reason.
Result<Json> parse_bounded_value(std::string_view text, std::size_t depth_limit = max_depth);

}  // namespace plumea_lib::json
