#include "fs_ops_core.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <functional>
#include <map>
#include <optional>

#include <fmt/format.h>
#include <sodium.h>

#include "lib/bridge/args.hpp"
#include "shell/scope/path_judge.hpp"
#include "workspace/guard.hpp"
#include "workspace/names.hpp"
#include "workspace/rooted.hpp"
#include "workspace/sys.hpp"
#include "workspace/text.hpp"

namespace plumea::shell {

namespace sys = plumea_lib::workspace::sys;
using plumea_lib::AppHandle;
using plumea_lib::fail;
using plumea_lib::Json;
using plumea_lib::Result;
using plumea_lib::UserDir;
using plumea_lib::bridge::Args;
using plumea_lib::bridge::Outcome;
using plumea_lib::workspace::display;
using plumea_lib::workspace::RootedDir;

namespace {

struct Call {
  std::string_view name;
  const Json& json;
  Args args;
  const FsScope& scope;
  const AppHandle& app;
};

Outcome refuse(std::string text) { return tl::unexpected<Json>(std::move(text)); }

std::string system_failure(const char* what, const fs::path& path, sys::Errno err) {
  return fmt::format("Unable to {} {}: {}", what, display(path), sys::error_text(err));
}

std::string invalid(const Call& call, std::string_view key, std::string_view reason) {
  return plumea_lib::bridge::argument_refusal(call.name, key, reason);
}

Result<bool> flag(const Call& call, std::string_view key) {
  if (!call.json.is_object()) return false;
  auto it = call.json.find(key);
  if (it == call.json.end() || it->is_null()) return false;
  if (!it->is_boolean()) {
    return fail(invalid(call, key,
                        fmt::format("invalid type: {}, expected a boolean", plumea_lib::bridge::describe_json_type(*it))));
  }
  return it->get<bool>();
}

Result<std::optional<fs::path>> base_dir(const Call& call) {
  PLUMEA_TRY(name, call.args.optional_text("baseDir"));
  if (!name) return std::optional<fs::path>{};
  static const std::map<std::string, UserDir, std::less<>> dirs = {
      {"config", UserDir::config}, {"data", UserDir::data}, {"localData", UserDir::local_data},
      {"cache", UserDir::cache},   {"log", UserDir::log},
  };
  auto it = dirs.find(*name);
  if (it == dirs.end()) {
    return fail(invalid(call, "baseDir",
                        fmt::format("unknown folder `{}`, expected one of config, data, localData, cache, log", *name)));
  }
  auto dir = call.app.user_dir(it->second);
  if (!dir) return fail(fmt::format("Unable to find the {} folder: {}", *name, dir.error()));
  return std::optional<fs::path>{std::move(*dir)};
}

enum class Access { read, create, destroy };

// Whether the scope admits `access` to a judged path. Creating through a dangling link
// and removing or renaming a folder that holds the key files are refused as well, so
// the key files stay out of reach whatever the grants say.
bool admits(const Call& call, const JudgedPath& path, Access access) {
  if (!call.scope.allows(path.judged) || plumea_lib::workspace::is_key_file_name(path.given.filename().native())) {
    return false;
  }
  if (access == Access::create && path.through_dangling_link) return false;
  if (access != Access::destroy) return true;
  // Removing and renaming act on the entry itself, which must be in scope as well.
  if (!call.scope.allows(path.entry)) return false;
  if (auto config = call.app.user_dir(UserDir::config)) {
    for (const char* name : key_file_names) {
      auto key_path = sys::canonicalize(*config / name);
      if (!key_path) continue;
      if (plumea_lib::workspace::is_within(*key_path, path.judged) ||
          plumea_lib::workspace::is_within(*key_path, path.entry)) {
        return false;
      }
    }
  }
  return true;
}

// The path under `key`, judged once: every check and the operation itself then use
// that one answer.
Result<JudgedPath> judged_argument(const Call& call, std::string_view key, const std::optional<fs::path>& base) {
  PLUMEA_TRY(text, call.args.text(key));
  // The page names files as listings and labels do: escaped bytes stand for the name's own.
  auto bytes = plumea_lib::workspace::name_bytes(text);
  if (!bytes) return fail(forbidden_path(fs::path(text)));
  return judge_path(*bytes, base);
}

Result<JudgedPath> allowed_path(const Call& call, std::string_view key, const std::optional<fs::path>& base,
                                Access access) {
  PLUMEA_TRY(path, judged_argument(call, key, base));
  if (!admits(call, path, access)) return fail(forbidden_path(path.given));
  return path;
}

Result<std::string> decode_base64(const Call& call, const std::string& text) {
  std::string bytes(text.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(),
                        nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
    return fail(invalid(call, "data", "the data is not standard padded Base64"));
  }
  bytes.resize(length);
  return bytes;
}

std::string encode_base64(const std::string& bytes) {
  std::string text(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);  // the terminating NUL
  return text;
}

// Every operation acts on the judged path through a descriptor of "/" and never
// follows a link on the way: the judged path has none in its existing part, so a
// folder swapped for a link after the check is refused, not followed.
sys::SysResult<const RootedDir*> filesystem_root() {
  static const auto root = RootedDir::open("/");
  if (!root) return tl::unexpected<sys::Errno>(root.error());
  return &*root;
}

fs::path below_root(const fs::path& judged) { return judged.relative_path(); }

// Replaces the file through a temporary file beside it and a rename, all relative to
// one descriptor of its folder: a failed write leaves the old file whole (never cut to
// nothing), a hard link at the name is replaced instead of written through, and the
// temporary file is removed from the folder it was made in even when the folder's path
// leads elsewhere by then. A link at the path was resolved by the judge, so the scope
// decided on its target and the target is what is replaced. Anything at the name that
// is not a regular file (a FIFO, a socket, a device) is refused, never opened.
sys::SysResult<void> replace_file(const JudgedPath& path, std::string_view bytes) {
  PLUMEA_TRY(root, filesystem_root());
  PLUMEA_TRY(parent, root->open_parent(below_root(path.judged)));
  const int folder = parent.folder.get();
  mode_t mode = 0666;
  std::optional<mode_t> exact_mode;
  struct stat st {};
  if (::fstatat(folder, parent.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(st.st_mode)) return tl::unexpected<sys::Errno>(ELOOP);
    if (!S_ISREG(st.st_mode)) return tl::unexpected<sys::Errno>(EINVAL);
    exact_mode = st.st_mode & 07777;
    mode = *exact_mode;
  } else if (errno != ENOENT) {
    return tl::unexpected<sys::Errno>(errno);
  }
  std::string temp;
  sys::FileHandle file;
  for (std::uint64_t attempt = 0;; ++attempt) {
    temp = plumea_lib::workspace::temporary_name(parent.name, sys::now_nanoseconds() + attempt);
    int fd = ::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd >= 0) {
      file = sys::FileHandle(fd);
      break;
    }
    if (errno != EEXIST || attempt >= 16) return tl::unexpected<sys::Errno>(errno);
  }
  sys::SysResult<void> written = exact_mode ? sys::change_mode(file.get(), *exact_mode) : sys::SysResult<void>{};
  if (written) written = sys::write_all(file.get(), bytes);
  if (written) written = sys::sync_file(file.get());
  if (written) written = file.close();
  if (written && ::renameat(folder, temp.c_str(), folder, parent.name.c_str()) != 0) {
    written = tl::unexpected<sys::Errno>(errno);
  }
  if (!written) {
    (void)::unlinkat(folder, temp.c_str(), 0);
    return written;
  }
  return {};
}

Result<void> write_bytes(const JudgedPath& path, std::string_view bytes) {
  if (auto replaced = replace_file(path, bytes); !replaced) {
    return fail(system_failure("write", path.given, replaced.error()));
  }
  return {};
}

#define PLUMEA_TRY_OP(var, expr)                         \
  auto var##_result = (expr);                            \
  if (!var##_result) return refuse(std::move(var##_result).error()); \
  auto var = std::move(*var##_result)

Outcome path_join(const Call& call) {
  PLUMEA_TRY_OP(paths, call.args.json_array("paths"));
  fs::path joined;
  for (const auto& piece : paths) {
    if (!piece.is_string()) {
      return refuse(invalid(call, "paths",
                            fmt::format("invalid type: {}, expected a string",
                                        plumea_lib::bridge::describe_json_type(piece))));
    }
    const auto& text = piece.get_ref<const std::string&>();
    if (text.empty()) continue;
    joined /= text;
  }
  return Json(display(joined));
}

Outcome exists(const Call& call) {
  PLUMEA_TRY_OP(base, base_dir(call));
  PLUMEA_TRY_OP(path, allowed_path(call, "path", base, Access::read));
  auto root = filesystem_root();
  return Json(root && static_cast<bool>((*root)->open_file(below_root(path.judged), O_PATH)));
}

Outcome mkdir(const Call& call) {
  PLUMEA_TRY_OP(base, base_dir(call));
  PLUMEA_TRY_OP(recursive, flag(call, "recursive"));
  PLUMEA_TRY_OP(path, allowed_path(call, "path", base, Access::create));
  auto root = filesystem_root();
  if (!root) return refuse(system_failure("create", path.given, root.error()));
  fs::path below = below_root(path.judged);
  auto made = recursive ? (*root)->create_directories(below) : (*root)->create_directory(below);
  if (!made) return refuse(system_failure("create", path.given, made.error()));
  return Json(nullptr);
}

Result<std::string> read_bytes(const Call& call) {
  PLUMEA_TRY(base, base_dir(call));
  PLUMEA_TRY(path, allowed_path(call, "path", base, Access::read));
  auto root = filesystem_root();
  if (!root) return fail(system_failure("read", path.given, root.error()));
  auto bytes = (*root)->read_file(below_root(path.judged));
  if (!bytes) return fail(system_failure("read", path.given, bytes.error()));
  return std::move(*bytes);
}

Outcome read_text_file(const Call& call) {
  PLUMEA_TRY_OP(bytes, read_bytes(call));
  return Json(plumea_lib::workspace::lossy_utf8(bytes));
}

Outcome read_file(const Call& call) {
  PLUMEA_TRY_OP(bytes, read_bytes(call));
  return Json(encode_base64(bytes));
}

Outcome write_text_file(const Call& call) {
  PLUMEA_TRY_OP(base, base_dir(call));
  PLUMEA_TRY_OP(contents, call.args.text("contents"));
  PLUMEA_TRY_OP(path, allowed_path(call, "path", base, Access::create));
  if (auto written = write_bytes(path, contents); !written) return refuse(std::move(written).error());
  return Json(nullptr);
}

Outcome write_file(const Call& call) {
  PLUMEA_TRY_OP(base, base_dir(call));
  PLUMEA_TRY_OP(text, call.args.text("data"));
  PLUMEA_TRY_OP(bytes, decode_base64(call, text));
  PLUMEA_TRY_OP(path, allowed_path(call, "path", base, Access::create));
  if (auto written = write_bytes(path, bytes); !written) return refuse(std::move(written).error());
  return Json(nullptr);
}

Outcome read_dir(const Call& call) {
  PLUMEA_TRY_OP(base, base_dir(call));
  PLUMEA_TRY_OP(path, allowed_path(call, "path", base, Access::read));
  auto root = filesystem_root();
  if (!root) return refuse(system_failure("read", path.given, root.error()));
  auto entries = (*root)->list_directory(below_root(path.judged));
  if (!entries) return refuse(system_failure("read", path.given, entries.error()));
  Json list = Json::array();
  for (const auto& entry : *entries) {
    list.push_back(Json{{"name", plumea_lib::workspace::name_text(entry.name)},
                        {"isFile", entry.type == sys::EntryType::file},
                        {"isDirectory", entry.type == sys::EntryType::directory},
                        {"isSymlink", entry.type == sys::EntryType::symlink}});
  }
  return list;
}

Outcome remove(const Call& call) {
  PLUMEA_TRY_OP(base, base_dir(call));
  PLUMEA_TRY_OP(recursive, flag(call, "recursive"));
  PLUMEA_TRY_OP(path, allowed_path(call, "path", base, Access::destroy));
  auto root = filesystem_root();
  if (!root) return refuse(system_failure("remove", path.given, root.error()));
  fs::path below = below_root(path.entry);
  auto st = (*root)->status(below);
  if (!st) return refuse(system_failure("remove", path.given, st.error()));
  sys::SysResult<void> removed;
  if (S_ISDIR(st->st_mode)) {
    removed = recursive ? (*root)->remove_tree(below) : (*root)->remove_empty_directory(below);
  } else {
    removed = (*root)->remove_file(below);
  }
  if (!removed) return refuse(system_failure("remove", path.given, removed.error()));
  return Json(nullptr);
}

Outcome rename(const Call& call) {
  PLUMEA_TRY_OP(base, base_dir(call));
  PLUMEA_TRY_OP(from, allowed_path(call, "oldPath", base, Access::destroy));
  PLUMEA_TRY_OP(to, judged_argument(call, "newPath", base));
  // The target is created and, when something is there, replaced: both must be allowed
  // on the one judged form, and the rename acts on exactly the entries judged. Their
  // folders are opened below "/" without following a link, so a folder swapped for a
  // link since fails instead of leading the rename elsewhere.
  if (!admits(call, to, Access::create) || !admits(call, to, Access::destroy)) {
    return refuse(forbidden_path(to.given));
  }
  auto root = filesystem_root();
  if (!root) return refuse(system_failure("rename", from.given, root.error()));
  if (auto moved = (*root)->rename(below_root(from.entry), below_root(to.entry)); !moved) {
    return refuse(system_failure("rename", from.given, moved.error()));
  }
  return Json(nullptr);
}

using Operation = Outcome (*)(const Call&);

const std::map<std::string, Operation, std::less<>>& operations() {
  static const std::map<std::string, Operation, std::less<>> table = {
      {"shell.path.join", path_join},
      {"shell.fs.exists", exists},
      {"shell.fs.mkdir", mkdir},
      {"shell.fs.read_text_file", read_text_file},
      {"shell.fs.read_file", read_file},
      {"shell.fs.write_text_file", write_text_file},
      {"shell.fs.write_file", write_file},
      {"shell.fs.read_dir", read_dir},
      {"shell.fs.remove", remove},
      {"shell.fs.rename", rename},
  };
  return table;
}

}  // namespace

const std::vector<std::string>& fs_operation_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const auto& [name, op] : operations()) out.push_back(name);
    return out;
  }();
  return names;
}

plumea_lib::Result<void> check_writable_path(std::string_view name, const Json& args, const FsScope& scope,
                                             const AppHandle& app) {
  Call call{name, args, Args(std::string(name), args), scope, app};
  PLUMEA_TRY(base, base_dir(call));
  PLUMEA_TRY(path, allowed_path(call, "path", base, Access::create));
  (void)path;
  return {};
}

Outcome write_scoped_file(std::string_view name, const Json& args, std::string_view bytes, const FsScope& scope,
                          const AppHandle& app) {
  Call call{name, args, Args(std::string(name), args), scope, app};
  PLUMEA_TRY_OP(base, base_dir(call));
  PLUMEA_TRY_OP(path, allowed_path(call, "path", base, Access::create));
  if (auto written = write_bytes(path, bytes); !written) return refuse(std::move(written).error());
  return Json(nullptr);
}

Outcome run_fs_operation(std::string_view name, const Json& args, const FsScope& scope, const AppHandle& app) {
  auto it = operations().find(name);
  if (it == operations().end()) return refuse(plumea_lib::bridge::command_not_found(name));
  Call call{name, args, Args(std::string(name), args), scope, app};
  return it->second(call);
}

}  // namespace plumea::shell
