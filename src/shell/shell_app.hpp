#pragma once
// The running application: the windows of the start-up record with their web views, the
// command bridge, the shell's own operations, the tray, and the application handle that
// command handlers receive. Created and used on the main thread; the `AppHandle`
// methods may be called from any thread.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <webkit2/webkit2.h>

#include "bridge.hpp"
#include "page_delivery.hpp"
#include "lib/app_handle.hpp"
#include "lib/bridge/args.hpp"
#include "manifest/app_context.hpp"
#include "quit_handshake.hpp"
#include "shell_ops.hpp"
#include "shell_ops_router.hpp"
#include "tray.hpp"
#include "window.hpp"

namespace plumea::shell {

// The program's command dispatcher: takes a call (answering it exactly once) or returns
// false so that the shell answers "Command {} not found".
using CommandDispatcher = std::function<bool(const std::string& name, plumea_lib::bridge::Payload payload,
                                             plumea_lib::AppHandle& app, Responder respond)>;

// The file-system scope: the run-time grants and the check of the page's paths. The
// scope plug-in installs it; until then nothing is allowed and nothing is granted.
class FileScope {
 public:
  virtual ~FileScope() = default;
  virtual void allow_directory(const std::filesystem::path& dir, bool recursive) = 0;
  virtual bool is_path_allowed(const std::filesystem::path& path) const = 0;
  // For a path already canonical: judged as it stands (see AppHandle).
  virtual bool is_canonical_path_allowed(const std::filesystem::path& path) const { return is_path_allowed(path); }
  virtual bool was_chosen_by_user(const std::filesystem::path& dir) const = 0;
  virtual std::optional<std::filesystem::path> allowed_form(const std::filesystem::path& path) const = 0;
  virtual std::optional<std::string> grant_save_error() const = 0;
};

// Desktop notifications: the notification plug-in installs its sender.
class NotificationSender {
 public:
  virtual ~NotificationSender() = default;
  virtual void notify(std::string summary, std::string body) = 0;
};

class ShellApp final : public plumea_lib::AppHandle {
 public:
  ShellApp(manifest::AppContext context, CommandDispatcher dispatcher, WindowEventHandler on_window_event);
  ~ShellApp() override;
  ShellApp(const ShellApp&) = delete;
  ShellApp& operator=(const ShellApp&) = delete;

  const manifest::AppContext& context() const { return m_context; }

  // Where plug-ins register their `shell.*` operations and install their parts.
  ShellOps& ops() { return m_ops; }
  ShellOpsRouter& ops_router() { return m_router; }
  void set_file_scope(std::shared_ptr<FileScope> scope);
  void set_notification_sender(std::shared_ptr<NotificationSender> sender);

  // Creates every window of the start-up record with its view on the embedded page.
  plumea_lib::Result<void> create_windows();
  Window* window(std::string_view label);

  // Creates the tray icon and keeps it for the whole run. Main thread.
  plumea_lib::Result<void> create_tray_icon(const Menu& menu, const std::string& tooltip,
                                            const std::optional<manifest::RgbaIcon>& image,
                                            std::function<void(ShellApp&, const MenuEvent&)> on_menu);
  const std::optional<manifest::RgbaIcon>& default_window_icon() const { return m_context.default_window_icon; }

  // The status requested through `request_exit`, once the loop has ended.
  int exit_status() const { return m_exit_status; }

  // Quitting that lets the page write what it still holds first: the page gets the event
  // "plumea://quit-requested", may say shell.app.writing_before_quit, and answers with
  // shell.app.ready_to_quit; the program ends with `status` at the answer, or once the wait
  // (see QuitWait) is over. A page that answers shell.app.stay_open instead calls the quit off
  // and gets the main window back. Any thread.
  void request_exit_after_page(int status, QuitWait wait);

  // AppHandle
  plumea_lib::Result<std::filesystem::path> user_dir(plumea_lib::UserDir which) const override;
  void emit(std::string_view event, plumea_lib::Json payload) override;
  void notify(std::string summary, std::string body) override;
  void allow_directory(const std::filesystem::path& dir, bool recursive) override;
  std::optional<std::filesystem::path> allowed_form(const std::filesystem::path& path) const override;
  std::optional<std::string> grant_save_error() const override;
  bool is_path_allowed(const std::filesystem::path& path) const override;
  bool is_canonical_path_allowed(const std::filesystem::path& path) const override;
  bool was_chosen_by_user(const std::filesystem::path& dir) const override;
  plumea_lib::Result<std::shared_ptr<plumea_lib::Channel>> open_channel(std::string_view reference) override;
  void request_exit(int status) override;

 private:
  void route_call(const std::string& name, plumea_lib::Json args, Responder respond);
  WebKitWebView* main_view() const;
  std::shared_ptr<FileScope> file_scope() const;
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer generation);

  manifest::AppContext m_context;
  CommandDispatcher m_dispatcher;
  WindowEventHandler m_on_window_event;
  ShellOps m_ops;
  ShellOpsRouter m_router;
  Bridge m_bridge;
  WebKitWebContext* m_web_context = nullptr;
  std::map<std::string, std::unique_ptr<Window>, std::less<>> m_windows;
  std::vector<WebKitUserContentManager*> m_content_managers;
  // Set once when `main` exists; read by channels opened on worker threads.
  std::atomic<WebKitWebView*> m_main_view{nullptr};
  PageGeneration m_main_generation = std::make_shared<std::atomic<std::uint64_t>>(0);
  std::mutex m_channels_mutex;
  std::map<std::pair<std::uint64_t, std::uint64_t>, ChannelSequence> m_channel_sequences;  // (document, id)
  std::unique_ptr<TrayIcon> m_tray;
  // The tray's menu handler, so automation can choose an item as a click would.
  std::function<void(const MenuEvent&)> m_tray_menu;
  QuitHandshake m_quit;
  int m_exit_status = 0;

  mutable std::mutex m_delegates_mutex;
  std::shared_ptr<FileScope> m_scope;
  std::shared_ptr<NotificationSender> m_notifier;
};

}  // namespace plumea::shell
