#pragma once
// Names of the files a note save makes besides the note: its temporary file, its
// backup and the copy that keeps an outside version. Every name fits the file
// system's limit of 255 bytes: one that would not is shortened (cut between UTF-8
// characters) and given a hash of the whole original, so it stays unique per note.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plumea_lib::workspace {

inline constexpr std::size_t name_limit = 255;
inline constexpr std::string_view temporary_suffix = ".plumea-tmp";

// ".{name}.{nanoseconds}.plumea-tmp", the name shortened when needed.
std::string temporary_name(std::string_view name, std::uint64_t nanoseconds);

// Whether a name has the form temporary_name gives, and the time in it.
bool is_temporary_name(std::string_view name);
std::optional<std::uint64_t> temporary_name_time(std::string_view name);

// The backup of a note: its label with "/" as "_" and its own "_", "\" and "%" escaped
// as "%5F", "%5C" and "%25", then ".bak". No two notes share one backup, and a label
// without those three keeps the plain flattened name.
std::string backup_name(std::string_view label);

// "{stem} (conflict {tag}){extension}" beside the note, e.g. "plan (conflict 1).md". The
// tag is a number up to max_numbered_conflict_copies, then the time in nanoseconds.
std::string conflict_copy_name(std::string_view note_name, std::string_view tag);
inline constexpr unsigned max_numbered_conflict_copies = 1000;

// `text` cut to at most `limit` bytes without splitting a UTF-8 sequence.
std::string_view cut_utf8(std::string_view text, std::size_t limit);

}  // namespace plumea_lib::workspace
