#include "fs_plugin.hpp"

#include <mutex>
#include <set>

#include <fmt/format.h>

#include "shell/fs/core/fs_ops_core.hpp"
#include "shell/print_pdf.hpp"
#include "shell/scope/path_judge.hpp"
#include "shell/threading.hpp"

namespace plumea::shell {

using plumea_lib::fail;
using plumea_lib::Json;
using plumea_lib::UserDir;

namespace {

std::mutex installed_mutex;
std::shared_ptr<FsScope> installed;

// The application handle's view of the scope (approval grants, the AI image save check).
class ScopeDelegate final : public FileScope {
 public:
  explicit ScopeDelegate(std::shared_ptr<FsScope> scope) : m_scope(std::move(scope)) {}
  void allow_directory(const std::filesystem::path& dir, bool recursive) override {
    m_scope->allow_directory(dir, recursive);
  }
  bool is_path_allowed(const std::filesystem::path& path) const override {
    auto judged = judge_path(path.native(), std::nullopt);
    return judged && m_scope->allows(judged->judged);
  }
  bool is_canonical_path_allowed(const std::filesystem::path& path) const override { return m_scope->allows(path); }
  bool was_chosen_by_user(const std::filesystem::path& dir) const override { return m_scope->was_chosen_by_user(dir); }
  // The entry itself, with its folder judged: a link at the last name is replaced,
  // never written through, so the entry and what it leads to must both be in scope.
  std::optional<std::filesystem::path> allowed_form(const std::filesystem::path& path) const override {
    auto judged = judge_path(path.native(), std::nullopt);
    if (!judged || !m_scope->allows(judged->judged) || !m_scope->allows(judged->entry)) return std::nullopt;
    return judged->entry;
  }
  std::optional<std::string> grant_save_error() const override { return m_scope->last_save_error(); }

 private:
  std::shared_ptr<FsScope> m_scope;
};

// Whole-file reads and writes, listings and tree removals can take long on big files or
// slow disks, so they leave the main thread; the quick ones answer at once.
bool runs_on_worker(std::string_view name) {
  static const std::set<std::string_view> slow = {"shell.fs.read_text_file", "shell.fs.read_file",
                                                  "shell.fs.write_text_file", "shell.fs.write_file",
                                                  "shell.fs.read_dir", "shell.fs.remove"};
  return slow.count(name) > 0;
}

}  // namespace

std::shared_ptr<FsScope> installed_fs_scope() {
  std::lock_guard lock(installed_mutex);
  return installed;
}

plumea_lib::Result<void> install_fs_plugin(ShellApp& app) {
  PLUMEA_TRY(patterns, resolve_scope_patterns(app.context().access.fs_allow_patterns, app));
  PLUMEA_TRY(data, app.user_dir(UserDir::data));
  auto scope = std::make_shared<FsScope>(std::move(patterns), data / scope_record_name);
  app.set_file_scope(std::make_shared<ScopeDelegate>(scope));
  for (const auto& name : fs_operation_names()) {
    app.ops().add(name, [scope, name](const Json& args, plumea_lib::AppHandle& handle, Responder respond) {
      if (!runs_on_worker(name)) {
        respond(run_fs_operation(name, args, *scope, handle));
        return;
      }
      spawn([scope, name, args, &handle, respond = std::move(respond)] {
        respond(run_fs_operation(name, args, *scope, handle));
      });
    });
  }
  // Printing writes its file through the same scope.
  register_print_ops(app.ops(), scope);
  std::lock_guard lock(installed_mutex);
  installed = std::move(scope);
  return {};
}

plumea_lib::Result<void> install_persisted_scope(ShellApp& app) {
  auto scope = installed_fs_scope();
  if (!scope) return fail(std::string("the file-system plug-in is not installed"));
  scope->restore();
  PLUMEA_TRY(data, app.user_dir(UserDir::data));
  scope->allow_directory(data / "workspace" / ".plumea", true);
  return {};
}

}  // namespace plumea::shell
