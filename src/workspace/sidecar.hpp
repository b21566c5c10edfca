#pragma once
// Plumea's own folders inside a workspace (.plumea, .plumea/backups, .plumea/media)
// and the leftovers of saves that never finished.

#include <cstddef>
#include <cstdint>

#include "lib/result.hpp"
#include "rooted.hpp"

namespace plumea_lib::workspace {

// The sidecar folders, in the order they are made.
inline constexpr const char* sidecar_folders[] = {".plumea", ".plumea/backups", ".plumea/media"};

// Makes the sidecar folders that are missing. Each must be a real folder inside the
// root: a link (even one that leads inside) or a file there is refused with a message
// that names it, since everything Plumea writes there would land wherever it leads.
Result<void> prepare_sidecar_folders(const RootedDir& root);

// Removes the temporary files that interrupted saves left behind, anywhere in the
// workspace, and only those that are ours beyond doubt: the exact name pattern, a
// time in the name from before `run_started` (so no save under way in this run is
// touched), and a modification time that matches it (we write a temporary file right
// after naming it; a file that merely looks alike, or a version some other program
// wrote, has another). Links are never entered. Yields how many were removed. Best
// effort: what cannot be read is passed.
std::size_t remove_leftover_temporaries(const RootedDir& root, std::uint64_t run_started);

}  // namespace plumea_lib::workspace
