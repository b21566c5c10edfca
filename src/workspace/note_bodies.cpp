/*
 * Turns note outcomes into one byte string where a JSON header line precedes each text and its
 * byte count tells a reader where the next header begins. One batch function frames outcomes
 * already held, the other frames each as it is read, and both go through the same frame writer.
 */
#include "note_bodies.hpp"

namespace plumea_lib::workspace {

namespace {

void append_header(std::string& out, const Json& header) {
  // A failure text names a path, which may hold anything; a header must stay one JSON line.
  out += header.dump(-1, ' ', false, Json::error_handler_t::replace);
  // The compact dump escapes line breaks inside strings, so the first raw one ends the header.
  out += '\n';
}

}  // namespace

void append_body_frame(std::string& out, const NoteReadOutcome& outcome) {
  if (!outcome) {
    append_header(out, Json{{"error", outcome.error()}});
    return;
  }
  Json header{{"revision", outcome->revision}, {"bytes", outcome->text.size()}};
  if (outcome->lossy) header["lossy"] = true;
  append_header(out, header);
  out += outcome->text;
}

std::string frame_note_bodies(const std::vector<NoteReadOutcome>& outcomes) {
  std::size_t total = 0;
  // 64 bytes are allowed per header: texts of 100 and 50 bytes reserve 278.
  for (const auto& outcome : outcomes) total += (outcome ? outcome->text.size() : 0) + 64;
  std::string out;
  out.reserve(total);
  for (const auto& outcome : outcomes) append_body_frame(out, outcome);
  return out;
}

std::string read_framed_bodies(const WorkspaceRoot& root, const std::vector<std::string>& relatives,
                               const ScopeCheck& allowed) {
  std::string out;
  read_notes_each(root, relatives, allowed,
                  [&out](const NoteReadOutcome& outcome) { append_body_frame(out, outcome); });
  return out;
}

}  // namespace plumea_lib::workspace
