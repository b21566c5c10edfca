#pragma once
// Plumea's own folders inside a workspace (.plumea, .plumea/backups, .plumea/media)
// and the leftovers of saves that never finished.

#include <cstddef>

#include "lib/result.hpp"
#include "rooted.hpp"

namespace plumea_lib::workspace {

// The sidecar folders, in the order they are made.
inline constexpr const char* sidecar_folders[] = {".plumea", ".plumea/backups", ".plumea/media"};

// Makes the sidecar folders that are missing. Each must be a real folder inside the
// root: a link (even one that leads inside) or a file there is refused with a message
// that names it, since everything Plumea writes there would land wherever it leads.
Result<void> prepare_sidecar_folders(const RootedDir& root);

// Removes the temporary files that interrupted note saves left behind, anywhere in
// the workspace, by their exact name pattern and nothing else; links are never
// entered. Yields how many were removed. Best effort: what cannot be read is passed.
std::size_t remove_leftover_temporaries(const RootedDir& root);

}  // namespace plumea_lib::workspace
