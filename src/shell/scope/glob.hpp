#pragma once
// Glob patterns of the page's file-system scope, matched against a whole absolute path.
//
// - "*", "?" and "[...]" never match "/"; "**" as a whole component matches any
//   number of components, none included.
// - No wildcard matches a "." at the start of a name: names beginning with a dot
//   are reached only by a pattern that spells the dot out.
// - Every character matches exactly, letter case included: Linux file systems tell
//   /x/Notes and /x/notes apart, so a grant of one never reaches the other.
// - "[...]" holds characters and ranges ("a-z"), negated by a leading "!" or "^";
//   a "]" right after the opening (and the negation) is literal.

#include <string>
#include <string_view>

namespace plumea::shell {

bool glob_match(std::string_view pattern, std::string_view path);

// The pattern that matches exactly this text (wildcard characters made literal).
std::string glob_escape(std::string_view literal);

}  // namespace plumea::shell
