#pragma once
// Moving and deleting one note against the revision the page last saw: a compare and
// swap done here, so no step removes or replaces what the page has not seen. The
// check and the step go through one descriptor of the note's folder; a move is one
// rename that never replaces anything at the new name, and a delete first takes the
// file away under a temporary name, checks that it is the version the page saw, and
// only then removes it (otherwise it is put back). Another device's edit that lands
// in between is never lost.
//
// Called on the main thread by the note commands; failures are messages for the page.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "files.hpp"
#include "guard.hpp"
#include "lib/result.hpp"

namespace plumea_lib::workspace {

namespace fs = std::filesystem;

// Moves the note at `from` to the label `to` (missing folders made), when it still has
// `expected_revision` (none: no check). Refuses, with nothing moved, "{from} changed
// outside Plumea since it was opened.", "{from} was removed outside Plumea since it was
// opened.", "{to} already exists.", and the guard's and note rules' messages. Yields
// the new label and the moved file's revision.
Result<NoteWriteResult> move_note(const WorkspaceRoot& root, std::string_view from, std::string_view to,
                                  const std::optional<std::string>& expected_revision);

// Removes the note when it still has `expected_revision` (none: no check); a note that
// is already gone is no failure. Otherwise "{label} changed outside Plumea since it was
// opened." with the file left where it was.
Result<void> delete_note(const WorkspaceRoot& root, std::string_view relative,
                         const std::optional<std::string>& expected_revision);

}  // namespace plumea_lib::workspace
