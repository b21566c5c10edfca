#include "store.hpp"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#include <fmt/format.h>

#include "json_reader.hpp"
#include "lib/log.hpp"
#include "text.hpp"
#include "workspace/guard.hpp"
#include "workspace/rooted.hpp"

namespace plumea_lib::reminders {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 2> store_fields = {"version", "reminders"};
constexpr std::array<bool, 2> store_absent_ok = {false, false};

Result<std::uint32_t> read_version(JsonCursor& cursor) {
  const auto next = cursor.peek();
  if (next != '-' && !(next >= '0' && next <= '9')) return cursor.invalid_type("u32");
  PLUMEA_TRY(n, cursor.number());
  using Kind = JsonCursor::Number::Kind;
  if (n.kind == Kind::non_negative && n.unsigned_value <= 0xFFFF'FFFFull) {
    return static_cast<std::uint32_t>(n.unsigned_value);
  }
  if (n.kind == Kind::non_negative) {
    return cursor.fail(fmt::format("invalid value: integer `{}`, expected u32", n.unsigned_value));
  }
  if (n.kind == Kind::negative) {
    return cursor.fail(fmt::format("invalid value: integer `{}`, expected u32", n.signed_value));
  }
  return cursor.fail(fmt::format("invalid type: floating point `{}`, expected u32", Json(n.floating_value).dump()));
}

Result<std::vector<TaskReminderRecord>> read_records(JsonCursor& cursor) {
  if (cursor.peek() != '[') return cursor.invalid_type("a sequence");
  PLUMEA_TRY_VOID(cursor.enter());
  cursor.bump();
  std::vector<TaskReminderRecord> records;
  if (cursor.eat(']')) {
    cursor.leave();
    return records;
  }
  while (true) {
    if (!cursor.peek()) return cursor.fail("EOF while parsing a list");
    PLUMEA_TRY(record, read_record(cursor));
    records.push_back(std::move(record));
    const auto next = cursor.peek();
    if (!next) return cursor.fail("EOF while parsing a list");
    if (*next == ']') {
      cursor.bump();
      cursor.leave();
      return records;
    }
    if (*next != ',') return cursor.fail("expected `,` or `]`");
    cursor.bump();
    if (cursor.peek() == ']') return cursor.fail("trailing comma");
  }
}

// Every file of the store lives in the workspace's sidecar folder and is reached through
// the workspace root's descriptor, never through a link: a `.plumea` or a file in it that
// was swapped for a link cannot lead a read or a write outside the workspace.
const fs::path sidecar_folder = ".plumea";
const fs::path store_file = sidecar_folder / "reminders.json";
const fs::path temporary_file = sidecar_folder / "reminders.tmp";
const fs::path kept_file = sidecar_folder / "reminders.json.bad";

// The root's descriptor, errno on failure. A held root must be the very folder approval
// opened; anything else at its path now is refused, with `moved` set.
workspace::sys::SysResult<workspace::RootedDir> open_root_dir(const workspace::WorkspaceRoot& root, bool& moved) {
  moved = false;
  PLUMEA_TRY(dir, workspace::RootedDir::open(root.path));
  if (root.identity) {
    PLUMEA_TRY(identity, workspace::identity_of(dir.fd()));
    if (identity != *root.identity) {
      moved = true;
      return tl::unexpected<workspace::sys::Errno>(ESTALE);
    }
  }
  return dir;
}

Result<workspace::RootedDir> open_root(const workspace::WorkspaceRoot& root) {
  bool moved = false;
  auto dir = open_root_dir(root, moved);
  if (moved) return fail(workspace::moved_root_message(root.path));
  if (!dir) return fail(os_error_text(dir.error()));
  return std::move(*dir);
}

// The whole file as UTF-8 text, or the system's reason it cannot be read.
Result<std::string> read_text_file(const workspace::RootedDir& root, const fs::path& relative) {
  auto text = root.read_file(relative);
  if (!text) return fail(os_error_text(text.error()));
  if (!is_valid_utf8(*text)) return fail("stream did not contain valid UTF-8");
  return std::move(*text);
}

// The temporary file is created exclusively and opened without blocking, so nothing at
// its name is reused, followed or waited on. A regular file left there by an earlier
// save that ended early is removed first; a link is refused (ELOOP) and anything else,
// a FIFO or a device say, is refused as not a file (EINVAL), untouched.
workspace::sys::SysResult<workspace::sys::FileHandle> create_temporary_store(const workspace::RootedDir& root,
                                                                          const fs::path& relative) {
  constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_NOCTTY;
  auto file = root.open_file(relative, flags, 0666);
  if (file || file.error() != EEXIST) return file;
  PLUMEA_TRY(leftover, root.status(relative));
  if (S_ISLNK(leftover.st_mode)) return tl::unexpected<workspace::sys::Errno>(ELOOP);
  if (!S_ISREG(leftover.st_mode)) return tl::unexpected<workspace::sys::Errno>(EINVAL);
  PLUMEA_TRY_VOID(root.remove_file(relative));
  return root.open_file(relative, flags, 0666);
}

Result<void> write_whole_file(const workspace::RootedDir& root, const fs::path& relative, std::string_view text) {
  auto file = create_temporary_store(root, relative);
  if (!file) return fail(os_error_text(file.error()));
  auto written = workspace::sys::write_all(file->get(), text);
  if (written) written = file->close();
  if (!written) {
    (void)root.remove_file(relative);
    return fail(os_error_text(written.error()));
  }
  return {};
}

}  // namespace

fs::path store_path(const fs::path& root) { return root / ".plumea" / "reminders.json"; }

fs::path kept_store_path(const fs::path& root) { return root / ".plumea" / "reminders.json.bad"; }

std::string store_text(const ReminderStoreData& store) {
  std::string out;
  // About half a kilobyte per record; one allocation for the usual store.
  out.reserve(64 + store.reminders.size() * 512);
  out += "{\n  \"version\": ";
  out += std::to_string(store.version);
  out += ",\n  \"reminders\": ";
  if (store.reminders.empty()) {
    out += "[]";
  } else {
    out += '[';
    bool first = true;
    for (const auto& record : store.reminders) {
      out += first ? "\n    " : ",\n    ";
      first = false;
      write_record(out, record, JsonStyle::pretty, 2);
    }
    out += "\n  ]";
  }
  out += "\n}";
  return out;
}

Result<ReminderStoreData> parse_store_text(std::string_view text) {
  JsonCursor cursor(text);
  ReminderStoreData store;
  auto read_field = [&](std::size_t index) -> Result<void> {
    if (index == 0) {
      PLUMEA_TRY(version, read_version(cursor));
      store.version = version;
      return {};
    }
    PLUMEA_TRY(records, read_records(cursor));
    store.reminders = std::move(records);
    return {};
  };
  const StructShape shape{"ReminderStoreData", store_fields, store_absent_ok};
  PLUMEA_TRY_VOID(read_struct(cursor, shape, read_field, [](std::size_t) {}));
  PLUMEA_TRY_VOID(cursor.finish());
  return store;
}

LoadedStore load_store_checked(const workspace::WorkspaceRoot& root) {
  const auto path = store_path(root.path);
  const ReminderStoreData empty{1, {}};
  bool moved = false;
  auto dir = open_root_dir(root, moved);
  if (!dir && !moved && dir.error() == ENOENT) return {empty, false};
  if (!dir) {
    log::warn(store_log_target, "Failed to read reminders.json at {}: {}", display_path(path),
              moved ? workspace::moved_root_message(root.path) : os_error_text(dir.error()));
    return {empty, true};
  }
  if (auto info = dir->status(store_file); !info) {
    if (info.error() == ENOENT || info.error() == ENOTDIR) return {empty, false};
    log::warn(store_log_target, "Failed to read reminders.json at {}: {}", display_path(path),
              os_error_text(info.error()));
    return {empty, true};
  }

  auto text = read_text_file(*dir, store_file);
  if (!text) {
    log::warn(store_log_target, "Failed to read reminders.json at {}: {}", display_path(path), text.error());
    return {empty, true};
  }
  auto parsed = parse_store_text(*text);
  if (!parsed) {
    log::warn(store_log_target, "Failed to parse reminders.json at {}: {}", display_path(path), parsed.error());
    return {empty, true};
  }
  return {std::move(*parsed), false};
}

Result<void> save_store(const workspace::WorkspaceRoot& root, const ReminderStoreData& store) {
  auto dir = open_root(root);
  if (!dir) return fail(fmt::format("Failed to write temporary reminders file: {}", dir.error()));
  // A failure here shows at the temporary file, with the system's reason.
  (void)dir->create_directories(sidecar_folder);

  const auto text = store_text(store);
  if (auto written = write_whole_file(*dir, temporary_file, text); !written) {
    return fail(fmt::format("Failed to write temporary reminders file: {}", written.error()));
  }
  if (auto renamed = dir->rename(temporary_file, store_file); !renamed) {
    return fail(fmt::format("Failed to replace reminders file: {}", os_error_text(renamed.error())));
  }
  return {};
}

Result<std::optional<fs::path>> keep_unusable_store(const workspace::WorkspaceRoot& root) {
  auto dir = open_root(root);
  if (!dir) return fail(fmt::format("Failed to keep {}: {}", display_path(store_path(root.path)), dir.error()));
  const auto info = dir->status(store_file);
  if (!info) return std::optional<fs::path>{};
  if (!S_ISREG(info->st_mode) && !S_ISLNK(info->st_mode)) return std::optional<fs::path>{};
  if (auto renamed = dir->rename(store_file, kept_file); !renamed) {
    return fail(fmt::format("Failed to keep {} as {}: {}", display_path(store_path(root.path)),
                            display_path(kept_store_path(root.path)), os_error_text(renamed.error())));
  }
  return std::optional<fs::path>{kept_store_path(root.path)};
}

}  // namespace plumea_lib::reminders
