#pragma once
// The embedded page origin and the address checks built on it. Every check compares the
// parsed scheme and host exactly; a prefix never counts.

#include <string_view>

namespace plumea::shell {

inline constexpr std::string_view embedded_scheme = "plumea";
inline constexpr std::string_view embedded_host = "localhost";
inline constexpr std::string_view embedded_origin = "plumea://localhost";
inline constexpr std::string_view embedded_root = "plumea://localhost/";

// Whether an address lies on the embedded origin: scheme plumea, host localhost, no port
// and no user part.
bool is_embedded_address(std::string_view uri);

// Whether an off-origin address may be handed to the system's default handler
// (web pages and mail only).
bool may_open_externally(std::string_view uri);

}  // namespace plumea::shell
