#include "commands_reminders.hpp"

#include <mutex>

#include "reminders/commands.hpp"

namespace plumea_lib {

namespace {

// The worker's application handle: forwards notifications and events to the running
// application until the worker stops, then drops them.
class WorkerAppHandle final : public AppHandle {
 public:
  void bind(AppHandle* app) {
    std::lock_guard lock(m_mutex);
    m_app = app;
  }

  Result<std::filesystem::path> user_dir(UserDir which) const override {
    std::lock_guard lock(m_mutex);
    if (!m_app) return fail("The application has ended.");
    return m_app->user_dir(which);
  }
  void emit(std::string_view event, Json payload) override {
    std::lock_guard lock(m_mutex);
    if (m_app) m_app->emit(event, std::move(payload));
  }
  void notify(std::string summary, std::string body) override {
    std::lock_guard lock(m_mutex);
    if (m_app) m_app->notify(std::move(summary), std::move(body));
  }
  // The worker uses nothing else.
  void allow_directory(const std::filesystem::path&, bool) override {}
  bool is_path_allowed(const std::filesystem::path&) const override { return false; }
  bool was_chosen_by_user(const std::filesystem::path&) const override { return false; }
  Result<std::shared_ptr<Channel>> open_channel(std::string_view) override {
    return fail("The reminder worker opens no channels.");
  }
  void request_exit(int) override {}

 private:
  mutable std::mutex m_mutex;
  AppHandle* m_app = nullptr;
};

// Lives as long as the process: the detached worker holds on to it.
WorkerAppHandle& worker_app() {
  static auto* const handle = new WorkerAppHandle;
  return *handle;
}

}  // namespace

void register_reminder_commands(bridge::CommandTable& table, AppState& state) {
  using bridge::Args;
  using bridge::Outcome;
  using bridge::RunMode;
  reminders::ReminderEngine& engine = state.engine;
  workspace::ApprovedWorkspace& workspace = state.workspace;

  // `require` takes and releases the workspace lock before the engine takes its own. A
  // root that was moved or replaced since approval refuses the command.
  const reminders::RootSource root = [&workspace]() -> Result<workspace::WorkspaceRoot> {
    PLUMEA_TRY(approved, workspace.require());
    PLUMEA_TRY_VOID(workspace::ensure_held_root(approved));
    return approved;
  };

  table.add("sync_todo_reminders", RunMode::ordered, [root, &engine](const Args& args) -> Outcome {
    if (args.app() == nullptr) return tl::unexpected<Json>("The application is not ready yet.");
    return reminders::sync_todo_reminders(args, *args.app(), root, engine);
  });
  table.add("get_reminder_records", RunMode::ordered, [root, &engine](const Args& args) -> Outcome {
    return reminders::get_reminder_records(args, root, engine);
  });
  table.add("dismiss_reminder", RunMode::ordered, [root, &engine](const Args& args) -> Outcome {
    return reminders::dismiss_reminder(args, root, engine);
  });

  // Approval stores its root before handing it over and ignores the engine's answer;
  // forgetting clears the approved root first.
  workspace.set_hand_off(workspace::WorkspaceHandOff{
      [&engine](AppHandle& app, const workspace::WorkspaceRoot& approved) {
        (void)engine.set_workspace(app, approved);
      },
      [&engine] { engine.clear_workspace(); }});
}

Result<void> start_reminder_worker(AppHandle& app, AppState& state) {
  worker_app().bind(&app);
  return state.engine.start_worker(worker_app());
}

void stop_reminder_worker(AppState& state) {
  state.engine.stop_worker();
  worker_app().bind(nullptr);
}

}  // namespace plumea_lib
