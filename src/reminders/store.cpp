#include "store.hpp"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "json_reader.hpp"
#include "lib/log.hpp"
#include "text.hpp"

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

// The whole file as UTF-8 text, or the system's reason it cannot be read.
Result<std::string> read_text_file(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(os_error_text(errno));
  std::string text;
  std::array<char, 65536> buffer;
  while (true) {
    const auto n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return fail(os_error_text(error));
    }
    if (n == 0) break;
    text.append(buffer.data(), static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (!is_valid_utf8(text)) return fail("stream did not contain valid UTF-8");
  return text;
}

Result<void> write_whole_file(const fs::path& path, std::string_view text) {
  // A link planted at the temporary name must not redirect the write to another file.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return fail(os_error_text(errno));
  std::size_t written = 0;
  while (written < text.size()) {
    const auto n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return fail(os_error_text(error));
    }
    written += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) return fail(os_error_text(errno));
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

LoadedStore load_store_checked(const fs::path& root) {
  const auto path = store_path(root);
  const ReminderStoreData empty{1, {}};
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return {empty, false};

  auto text = read_text_file(path);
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

Result<void> save_store(const fs::path& root, const ReminderStoreData& store) {
  const auto path = store_path(root);
  std::error_code ignored;
  fs::create_directories(path.parent_path(), ignored);

  const auto text = store_text(store);
  auto temporary = path;
  temporary.replace_extension("tmp");
  if (auto written = write_whole_file(temporary, text); !written) {
    return fail(fmt::format("Failed to write temporary reminders file: {}", written.error()));
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    return fail(fmt::format("Failed to replace reminders file: {}", os_error_text(errno)));
  }
  return {};
}

Result<std::optional<fs::path>> keep_unusable_store(const fs::path& root) {
  const auto path = store_path(root);
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return std::optional<fs::path>{};
  if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) return std::optional<fs::path>{};
  const auto kept = kept_store_path(root);
  if (::rename(path.c_str(), kept.c_str()) != 0) {
    return fail(fmt::format("Failed to keep {} as {}: {}", display_path(path), display_path(kept),
                            os_error_text(errno)));
  }
  return std::optional<fs::path>{kept};
}

}  // namespace plumea_lib::reminders
