#pragma once
// The start-up scripts of the page bridge and the names they share with the native side.
//
// Two scripts run at document start in the top frame of plumea://localhost/* only:
// one in the page's world defines the frozen `window.__plumeaShell`; one in an isolated
// world, the only one that can reach the native message handler, relays between them
// over DOM events on `document`. Every value crosses as a JSON text in an event's
// `detail`; nothing is ever spliced into script source.

#include <string_view>

namespace plumea::shell {

inline constexpr const char* bridge_world = "plumea-bridge";
inline constexpr const char* bridge_handler = "plumea";
inline constexpr const char* bridge_url_pattern = "plumea://localhost/*";

// Page world: `__plumeaShell` with invoke, channel and listen.
extern const std::string_view page_world_script;

// Isolated world: forwards calls to the native handler and hands back its replies.
extern const std::string_view relay_world_script;

// Body of the function the native side calls in the isolated world to hand one
// channel message or event (a JSON text, argument `message`) to the page.
extern const std::string_view deliver_function_body;

}  // namespace plumea::shell
