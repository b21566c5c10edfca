#pragma once
// The Content-Type of a page file: its opening bytes decide when they identify a known
// kind, otherwise the extension of the requested path does.

#include <string>
#include <string_view>

namespace plumea::shell {

// The type recognised from the file's first bytes, or "" when they say nothing.
std::string sniff_content_type(std::string_view bytes);

// The type of a path by its extension; unknown or no extension gives "text/html".
std::string content_type_for_extension(std::string_view path);

std::string content_type_of(std::string_view bytes, std::string_view requested_path);

}  // namespace plumea::shell
