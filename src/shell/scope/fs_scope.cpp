/*
 * Keeps the paths that may be used: fixed global patterns plus files and folders granted at run
 * time, saved to a JSON record and read back by restore(). Grants are stored in the form
 * comparable_form() gives and also as glob patterns, which allows() matches. The device and inode
 * noted beside each path let restore() drop a grant when something else now stands there. One
 * mutex guards this state, and methods ending in _locked expect it held. Nothing is saved until
 * restore() has run, so grants made earlier reach the disk only with a later save.
 */
#include "fs_scope.hpp"

#include <sys/stat.h>

#include <cstdint>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "glob.hpp"
#include "workspace/sys.hpp"

namespace plumea::shell {

namespace sys = plumea_lib::workspace::sys;
using plumea_lib::AppHandle;
using plumea_lib::fail;
using plumea_lib::Json;
using plumea_lib::Result;
using plumea_lib::UserDir;

namespace {

bool valid_utf8(const std::string& bytes) {
  // The JSON library's dump() throws on bytes that are not UTF-8, and that serves as the test.
  try {
    (void)Json(bytes).dump();
    return true;
  } catch (const Json::exception&) {
    return false;
  }
}

// Paths are bytes; the record keeps names that are not UTF-8 as a list of byte values.
Json path_to_json(const fs::path& path) {
  const std::string& bytes = path.native();
  // A path of the bytes 0x66 0xff is not UTF-8 and is kept as [102, 255], which path_from_json()
  // joins again.
  if (valid_utf8(bytes)) return bytes;
  Json list = Json::array();
  for (unsigned char c : bytes) list.push_back(c);
  return list;
}

std::optional<fs::path> path_from_json(const Json& value) {
  if (value.is_string()) return fs::path(value.get<std::string>());
  if (!value.is_array()) return std::nullopt;
  std::string bytes;
  for (const auto& b : value) {
    // A number that does not fit a byte refuses the whole path, since cutting it down would name a
    // different one.
    if (!b.is_number_unsigned() || b.get<unsigned>() > 255) return std::nullopt;
    bytes.push_back(static_cast<char>(b.get<unsigned>()));
  }
  return fs::path(bytes);
}

}  // namespace

bool FsScope::Grant::operator<(const Grant& other) const {
  if (path != other.path) return path < other.path;
  return kind < other.kind;
}

// Resolves links in the part of the path that exists and puts the missing rest back by name, so a
// file still to be created can be judged too. For /a/link/new.md, where link leads to /b and
// new.md is missing, the loop sets new.md aside, /a/link resolves to /b, and the result is
// /b/new.md. If nothing can be resolved, the path is only tidied as text.
fs::path comparable_form(const fs::path& absolute) {
  fs::path normal = absolute.lexically_normal();
  std::vector<fs::path> missing;
  fs::path existing = normal;
  while (!sys::status(existing)) {
    fs::path parent = existing.parent_path();
    if (parent == existing || parent.empty()) return normal;
    // A path ending in a slash has an empty last name, which is no part to put back.
    if (!existing.filename().empty()) missing.push_back(existing.filename());
    existing = std::move(parent);
  }
  auto canonical = sys::canonicalize(existing);
  if (!canonical) return normal;
  fs::path result = std::move(*canonical);
  // The names were collected from the deepest upwards, so they go back in reverse.
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) result /= *it;
  return result;
}

Result<std::vector<std::string>> resolve_scope_patterns(const std::vector<std::string>& patterns,
                                                        const AppHandle& app) {
  static const std::pair<std::string_view, UserDir> variables[] = {
      {"$APPLOCALDATA", UserDir::local_data}, {"$APPCONFIG", UserDir::config}, {"$APPCACHE", UserDir::cache},
      {"$APPDATA", UserDir::data},           {"$APPLOG", UserDir::log},
  };
  std::vector<std::string> resolved;
  for (const auto& pattern : patterns) {
    std::string out = pattern;
    for (const auto& [variable, which] : variables) {
      if (!std::string_view(pattern).starts_with(variable)) continue;
      auto dir = app.user_dir(which);
      if (!dir) return fail(fmt::format("Unable to find the folder {} stands for: {}", variable, dir.error()));
      // Resolved the same way as grants, so that a data folder reached through a link still
      // matches paths in resolved form.
      std::string base = glob_escape(comparable_form(*dir).native());
      while (base.size() > 1 && base.back() == '/') base.pop_back();
      out = base + pattern.substr(variable.size());
      break;
    }
    resolved.push_back(std::move(out));
  }
  return resolved;
}

FsScope::FsScope(std::vector<std::string> global_patterns, std::optional<fs::path> record)
    : m_global_patterns(std::move(global_patterns)), m_record(std::move(record)) {}

// Reads the device and inode of the path, or of its parent with `of_folder`. A link gives no
// identity.
std::optional<FsScope::Identity> FsScope::identity_now(const fs::path& path, bool of_folder) {
  auto st = sys::link_status(of_folder ? path.parent_path() : path);
  if (!st || S_ISLNK(st->st_mode)) return std::nullopt;
  return Identity{st->st_dev, st->st_ino, of_folder};
}

std::optional<FsScope::Identity> FsScope::identity_now(const fs::path& path) {
  // A file granted before it exists has no inode yet, so its parent folder stands in and
  // `of_folder` records that.
  if (auto own = identity_now(path, false)) return own;
  return identity_now(path, true);
}

bool FsScope::still_the_same(const fs::path& path, const std::optional<Identity>& recorded) {
  // If a folder on the way has become a link, the path now resolves elsewhere and no longer
  // counts, whatever its inode.
  if (comparable_form(path) != path) return false;
  if (!recorded) return true;
  // Compared at the level that was recorded: a file that was missing when granted is still judged
  // by its parent, even if it exists by now. A path that cannot be read gives nullopt, which
  // equals no recorded identity.
  return identity_now(path, recorded->of_folder) == recorded;
}

// Brings the noted identity up to date and returns whether it changed, which tells the callers
// that the record needs saving.
bool FsScope::note_identity_locked(const fs::path& form) {
  auto identity = identity_now(form);
  auto it = m_identities.find(form);
  if (identity && (it == m_identities.end() || !(it->second == *identity))) {
    m_identities[form] = *identity;
    return true;
  }
  if (!identity && it != m_identities.end()) {
    m_identities.erase(it);
    return true;
  }
  return false;
}

void FsScope::add_grant_locked(const fs::path& path, GrantKind kind) {
  Grant grant{comparable_form(path), kind};
  // Granted now, so it is this folder from now on, whatever stood at its path before.
  const bool new_identity = note_identity_locked(grant.path);
  if (!m_grants.insert(grant).second) {
    // Held already, but perhaps not on disk: a failed save is tried again, so the error the
    // caller reads is about the record as it stands now, not a save that failed long ago.
    if (new_identity || m_save_error) save_locked();
    return;
  }
  std::string base = glob_escape(grant.path.native());
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  m_grant_patterns.push_back(base);
  if (kind == GrantKind::tree) m_grant_patterns.push_back(base + "/**");
  if (kind == GrantKind::directory) m_grant_patterns.push_back(base + "/*");
  save_locked();
}

void FsScope::allow_directory(const fs::path& dir, bool recursive) {
  std::lock_guard lock(m_mutex);
  add_grant_locked(dir, recursive ? GrantKind::tree : GrantKind::directory);
}

void FsScope::allow_file(const fs::path& file) {
  std::lock_guard lock(m_mutex);
  add_grant_locked(file, GrantKind::file);
}

// Being chosen opens nothing by itself: allows() looks only at grants and global patterns.
void FsScope::remember_chosen(const fs::path& dir) {
  std::lock_guard lock(m_mutex);
  fs::path form = comparable_form(dir);
  const bool new_identity = note_identity_locked(form);
  // The insert stands first so that short-circuiting cannot skip it.
  if (m_chosen.insert(form).second || new_identity || m_save_error) save_locked();
}

bool FsScope::was_chosen_by_user(const fs::path& dir) const {
  // Resolving goes to the disk and needs no member, so it is done before the lock is taken.
  fs::path form = comparable_form(dir);
  std::lock_guard lock(m_mutex);
  return m_chosen.count(form) > 0;
}

bool FsScope::allows(const fs::path& judged) const {
  // Tested before the patterns, so neither a tree grant over the folder nor a global pattern opens
  // such a file. The path is then matched as given, so it must already be in the resolved form
  // that grants have.
  if (plumea_lib::workspace::is_key_file_name(judged.filename().native())) return false;
  std::lock_guard lock(m_mutex);
  return matches_locked(judged.native());
}

bool FsScope::matches_locked(const std::string& path) const {
  for (const auto& pattern : m_grant_patterns) {
    if (glob_match(pattern, path)) return true;
  }
  for (const auto& pattern : m_global_patterns) {
    if (glob_match(pattern, path)) return true;
  }
  return false;
}

std::optional<std::string> FsScope::last_save_error() const {
  std::lock_guard lock(m_mutex);
  return m_save_error;
}

void FsScope::restore() {
  std::lock_guard lock(m_mutex);
  if (!m_record || m_restored) return;
  // Set before reading, so that a missing or broken record does not keep save_locked() switched
  // off for good.
  m_restored = true;
  auto text = sys::read_file(*m_record);
  if (!text) return;  // first run, or unreadable: start empty
  Json record = Json::parse(*text, nullptr, false);
  if (!record.is_object()) return;
  // Saving is off while the record is read back.
  auto keep = std::move(m_record);
  // A moved-from optional still counts as holding a value, so it must be emptied explicitly.
  m_record.reset();
  // An entry counts only while its path is still what it was when granted or chosen:
  // reached without a link and, where the record has it, the same device and inode. A
  // record written before identities were kept has none, so for its entries only the
  // first holds. Anything else is dropped: the folder must be chosen again.
  auto restored_path = [&](const Json& entry, const Json& path_value) -> std::optional<fs::path> {
    auto path = path_from_json(path_value);
    if (!path || !path->is_absolute()) return std::nullopt;
    std::optional<Identity> recorded;
    if (entry.is_object() && entry.contains("device") && entry.contains("inode")) {
      const Json& device = entry["device"];
      const Json& inode = entry["inode"];
      // A malformed identity drops the entry; treating it as absent would leave only the weaker
      // test of the path.
      if (!device.is_number_unsigned() || !inode.is_number_unsigned()) return std::nullopt;
      recorded = Identity{static_cast<dev_t>(device.get<std::uint64_t>()), static_cast<ino_t>(inode.get<std::uint64_t>()),
                          entry.value("ofFolder", false)};
    }
    if (!still_the_same(*path, recorded)) return std::nullopt;
    return path;
  };
  for (const auto& entry : record.value("grants", Json::array())) {
    if (!entry.is_object() || !entry.contains("path")) continue;
    auto path = restored_path(entry, entry["path"]);
    // A dropped entry stays on disk until the next save, which writes only what is in memory.
    if (!path) continue;
    std::string kind = entry.value("kind", "");
    if (kind == "file") add_grant_locked(*path, GrantKind::file);
    if (kind == "tree") add_grant_locked(*path, GrantKind::tree);
    if (kind == "directory") add_grant_locked(*path, GrantKind::directory);
  }
  for (const auto& entry : record.value("chosen", Json::array())) {
    // An entry may also be a bare path instead of an object, and then it carries no identity.
    auto path = restored_path(entry, entry.is_object() ? entry.value("path", Json()) : entry);
    if (!path) continue;
    (void)note_identity_locked(*path);
    m_chosen.insert(*path);
  }
  m_record = std::move(keep);
}

// A failed save leaves the grants valid in memory and shows only in m_save_error, which makes the
// next grant or choice save again.
void FsScope::save_locked() {
  if (!m_record || !m_restored) return;
  auto with_identity = [&](Json entry, const fs::path& path) {
    if (auto it = m_identities.find(path); it != m_identities.end()) {
      entry["device"] = static_cast<std::uint64_t>(it->second.device);
      entry["inode"] = static_cast<std::uint64_t>(it->second.inode);
      if (it->second.of_folder) entry["ofFolder"] = true;
    }
    return entry;
  };
  Json grants = Json::array();
  for (const auto& grant : m_grants) {
    const char* kind = grant.kind == GrantKind::file ? "file" : grant.kind == GrantKind::tree ? "tree" : "directory";
    grants.push_back(with_identity(Json{{"path", path_to_json(grant.path)}, {"kind", kind}}, grant.path));
  }
  Json chosen = Json::array();
  for (const auto& dir : m_chosen) chosen.push_back(with_identity(Json{{"path", path_to_json(dir)}}, dir));
  std::string text = Json{{"version", 2}, {"grants", grants}, {"chosen", chosen}}.dump(2);

  // Replace the record in one step, so a crash mid-save keeps the previous grants.
  auto failed = [&](const char* what, int err) {
    m_save_error = std::string(what) + " " + m_record->native() + ": " + sys::error_text(err);
  };
  fs::path folder = m_record->parent_path();
  if (auto made = sys::create_directories(folder); !made) return failed("Unable to create the folder of", made.error());
  // Kept in the record's own folder, because a rename replaces a file in one step only within one
  // file system.
  fs::path temp = folder / (m_record->filename().native() + ".tmp-" + std::to_string(sys::now_nanoseconds()));
  auto file = sys::create_exclusive(temp, 0600);
  if (!file) return failed("Unable to write", file.error());
  // Each step runs only if the one before it succeeded. The sync comes before the rename, so the
  // record's name does not come to stand for contents that have not reached the disk.
  auto written = sys::write_all(file->get(), text);
  if (written) written = sys::sync_file(file->get());
  if (written) written = file->close();
  if (written) written = sys::rename(temp, *m_record);
  if (!written) {
    (void)sys::remove_file(temp);
    return failed("Unable to write", written.error());
  }
  m_save_error.reset();
}

}  // namespace plumea::shell
