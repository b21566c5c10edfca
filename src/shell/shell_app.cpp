/*
 * Ties the page to the program: it builds the web views, routes the page's calls, and carries
 * events, channel data and quit requests. A call comes in through m_bridge to route_call, which
 * gives it to the shell's own router or to the program's dispatcher. Windows and the quit
 * handshake are worked on the main thread, so emit and the exit requests go through post_to_main,
 * while the scope, the notifier and the channel numberings are guarded by mutexes. create_windows
 * has to set up the main view before open_channel can succeed.
 */
#include "shell_app.hpp"

#include <gtk/gtk.h>

#include <fmt/format.h>

#include "app_ops.hpp"
#include "automation.hpp"
#include "automation_ops.hpp"
#include "origin.hpp"
#include "page_delivery.hpp"
#include "start_up_timeline.hpp"
#include "threading.hpp"
#include "user_dirs.hpp"
#include "web_view.hpp"

namespace plumea::shell {

using plumea_lib::Json;
using plumea_lib::UserDir;

namespace {

std::set<std::string, std::less<>> allowed_names(const manifest::AccessListData& access) {
  return {access.allowed_operations.begin(), access.allowed_operations.end()};
}


}  // namespace

// The initialisers depend on the order in which the members are declared: m_context is filled
// first, so the allow list is read from the member and not from the moved-out parameter, and m_ops
// exists before m_router refers to it. The bridge callback keeps `this`, which stays valid because
// the class cannot be copied.
ShellApp::ShellApp(manifest::AppContext context, CommandDispatcher dispatcher, WindowEventHandler on_window_event)
    : m_context(std::move(context)),
      m_dispatcher(std::move(dispatcher)),
      m_on_window_event(std::move(on_window_event)),
      m_router(allow_list_check(allowed_names(m_context.access)), m_ops),
      m_bridge([this](const std::string& name, Json args, Responder respond) {
        route_call(name, std::move(args), std::move(respond));
      }) {
  register_app_ops(m_ops, m_context.settings);
  // m_quit is touched only in tasks posted to the main thread, here and in the operations below,
  // so it needs no lock of its own. The empty answer does not report what the handshake did.
  m_ops.add("shell.app.writing_before_quit", [this](const Json&, plumea_lib::AppHandle&, Responder respond) {
    post_to_main([this] { m_quit.page_writing(); });
    respond(Json());
  });
  m_ops.add("shell.app.ready_to_quit", [this](const Json&, plumea_lib::AppHandle&, Responder respond) {
    post_to_main([this] { m_quit.page_ready(); });
    respond(Json());
  });
  // The page holds text it could not write anywhere: the program stays, and the window (perhaps
  // hidden in the tray) comes back with the page's question on it.
  m_ops.add("shell.app.stay_open", [this](const Json&, plumea_lib::AppHandle&, Responder respond) {
    post_to_main([this] {
      m_quit.cancel();
      if (Window* main = window("main")) {
        (void)main->show();
        (void)main->focus();
      }
    });
    respond(Json());
  });
  if (automation_requested()) {
    register_automation_ops(m_ops);
    // Chooses a tray menu item as a click would, for tests that cannot reach the indicator.
    m_ops.add("shell.automation.tray_menu", [this](const Json& args, plumea_lib::AppHandle&, Responder respond) {
      if (!args.is_object() || !args.contains("id") || !args["id"].is_string()) {
        respond(tl::unexpected<Json>(std::string("tray_menu needs a menu item id")));
        return;
      }
      // The id is copied into the task because `args` is only borrowed for this call. Until
      // create_tray_icon has set the handler a choice is dropped, though the call is still
      // answered without an error.
      post_to_main([this, id = args["id"].get<std::string>()] {
        if (m_tray_menu) m_tray_menu(MenuEvent{id});
      });
      respond(Json());
    });
    m_router.allow_automation_ops();
  }
}

// Teardown runs from users to what they use: the tray, whose callback reaches into this object,
// then the windows with their views, then the content managers and the web context. m_main_view is
// cleared before the windows go, so main_view() gives null and not a pointer to a destroyed view.
ShellApp::~ShellApp() {
  m_tray.reset();
  m_main_view = nullptr;
  m_windows.clear();
  for (auto* manager : m_content_managers) g_object_unref(manager);
  if (m_web_context) g_object_unref(m_web_context);
}

// A caller that copied the earlier pointer keeps that scope alive until it is done with it.
void ShellApp::set_file_scope(std::shared_ptr<FileScope> scope) {
  std::lock_guard lock(m_delegates_mutex);
  m_scope = std::move(scope);
}

void ShellApp::set_notification_sender(std::shared_ptr<NotificationSender> sender) {
  std::lock_guard lock(m_delegates_mutex);
  m_notifier = std::move(sender);
}

plumea_lib::Result<void> ShellApp::create_windows() {
  if (!m_context.assets) return plumea_lib::fail(std::string("the start-up record carries no page files"));
  const bool automated = automation_requested();
  // The context is made once and kept, so a further call after a failed window does not build a
  // second one.
  if (!m_web_context) {
    auto data = user_dir(UserDir::data);
    if (!data) return plumea_lib::fail(fmt::format("the data folder is unknown: {}", data.error()));
    auto cache = user_dir(UserDir::cache);
    if (!cache) return plumea_lib::fail(fmt::format("the cache folder is unknown: {}", cache.error()));
    // Dot-named, so the page's own file-system scope never reaches the web view's data.
    m_web_context = create_web_context(*m_context.assets, {*data / ".webview", *cache / ".webview"});
    // The view is looked up when automation asks for it, since no window exists yet at this point.
    if (automated) enable_automation(m_web_context, [this] { return main_view(); });
    start_up_step("web context created");
  }

  for (const auto& spec : m_context.settings.windows) {
    if (!spec.create) continue;
    WebKitUserContentManager* manager = nullptr;
    WebKitWebView* view = create_web_view(m_web_context, spec, automated, &manager);
    // Recorded before the window is tried, so the destructor releases the manager even when
    // Window::create fails.
    m_content_managers.push_back(manager);
    m_bridge.attach(view, manager, spec.label);
    start_up_step("web view created");
    auto window = Window::create(spec, m_context.default_window_icon, view, m_on_window_event);
    if (!window) {
      // A new widget starts with a floating reference. Sinking it and then dropping it frees a
      // view that no window took; if something else already owns the view, the pair leaves the
      // count as it was.
      g_object_ref_sink(view);
      g_object_unref(view);
      return plumea_lib::fail(fmt::format("the window {} could not be created: {}", spec.label, window.error()));
    }
    // The view opens the origin root itself, so the page's router starts at "/".
    start_up_step("window created");
    webkit_web_view_load_uri(view, std::string(embedded_root).c_str());
    start_up_step("navigation started");
    if (spec.label == "main") {
      m_main_view = view;
      g_signal_connect(view, "load-changed", G_CALLBACK(&ShellApp::on_load_changed), m_main_generation.get());
    }
    // A label that occurs twice keeps only the later window.
    m_windows.insert_or_assign(spec.label, std::move(*window));
  }
  return {};
}

// The pointer is borrowed from m_windows and may be null; callers must check it, as stay_open
// does.
Window* ShellApp::window(std::string_view label) {
  auto it = m_windows.find(label);
  return it == m_windows.end() ? nullptr : it->second.get();
}

WebKitWebView* ShellApp::main_view() const { return m_main_view.load(); }

// `generation` is the counter inside m_main_generation. It goes up when a document is committed,
// not when loading starts, so a channel opened while the old page is still shown carries the old
// number. The names follow the order of WebKitLoadEvent, whose values index the array.
void ShellApp::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer generation) {
  static constexpr const char* names[] = {"load started", "load redirected", "load committed", "load finished"};
  start_up_step(names[event]);
  if (event == WEBKIT_LOAD_COMMITTED) ++*static_cast<std::atomic<std::uint64_t>*>(generation);
}

plumea_lib::Result<void> ShellApp::create_tray_icon(const Menu& menu, const std::string& tooltip,
                                                    const std::optional<manifest::RgbaIcon>& image,
                                                    std::function<void(ShellApp&, const MenuEvent&)> on_menu) {
  auto cache = user_dir(UserDir::cache);
  if (!cache) return plumea_lib::fail(fmt::format("the cache folder is unknown: {}", cache.error()));
  // Set before the tray is created, because the tray's callback calls through this member. It
  // stays set when creation fails, so the automation operation can still reach the handler.
  m_tray_menu = [this, on_menu = std::move(on_menu)](const MenuEvent& event) { on_menu(*this, event); };
  auto tray = TrayIcon::create(m_context.settings.identifier, menu, tooltip, image, *cache,
                               [this](const MenuEvent& event) { m_tray_menu(event); });
  if (!tray) return plumea_lib::fail(std::move(tray).error());
  m_tray = std::move(*tray);
  return {};
}

void ShellApp::route_call(const std::string& name, Json args, Responder respond) {
  // A name with the shell's prefix never reaches the dispatcher, even when the router has no such
  // operation.
  if (name.starts_with(shell_op_prefix)) {
    m_router.call(name, args, *this, respond);
    return;
  }
  Responder keep = respond;  // the dispatcher consumes its copy only when it takes the call
  // Without a dispatcher the call is answered here as not found. `keep` may be used only when the
  // dispatcher returned false, or the page would get two answers.
  if (!m_dispatcher || !m_dispatcher(name, plumea_lib::bridge::Payload(std::move(args)), *this, std::move(respond))) {
    keep(tl::unexpected<Json>(plumea_lib::bridge::command_not_found(name)));
  }
}

plumea_lib::Result<std::filesystem::path> ShellApp::user_dir(UserDir which) const {
  return resolve_user_dir(which, m_context.settings.identifier);
}

// The name is copied and the payload moved into the message before posting, so the caller's view
// need not last until the task runs. Each window gets the event, not just main.
void ShellApp::emit(std::string_view event, Json payload) {
  post_to_main([this, message = Json{{"kind", "event"}, {"name", std::string(event)}, {"payload", std::move(payload)}}] {
    for (const auto& [label, window] : m_windows) deliver_to_page(window->web_view(), message);
  });
}

// The copied pointer keeps the sender alive while it is called outside the lock. With no sender
// installed the notification is dropped.
void ShellApp::notify(std::string summary, std::string body) {
  std::shared_ptr<NotificationSender> sender;
  {
    std::lock_guard lock(m_delegates_mutex);
    sender = m_notifier;
  }
  if (sender) sender->notify(std::move(summary), std::move(body));
}

// Without a scope the grant is dropped silently and is not replayed when one is installed later.
void ShellApp::allow_directory(const std::filesystem::path& dir, bool recursive) {
  std::shared_ptr<FileScope> scope;
  {
    std::lock_guard lock(m_delegates_mutex);
    scope = m_scope;
  }
  if (scope) scope->allow_directory(dir, recursive);
}

// The scope is taken under the lock and asked outside it: its check resolves the path on
// disk, and the file workers reading many notes at once must not queue behind each other.
std::shared_ptr<FileScope> ShellApp::file_scope() const {
  std::lock_guard lock(m_delegates_mutex);
  return m_scope;
}

// No scope means no: a path is refused until set_file_scope has run.
bool ShellApp::is_path_allowed(const std::filesystem::path& path) const {
  auto scope = file_scope();
  return scope && scope->is_path_allowed(path);
}

bool ShellApp::is_canonical_path_allowed(const std::filesystem::path& path) const {
  auto scope = file_scope();
  return scope && scope->is_canonical_path_allowed(path);
}

std::optional<std::filesystem::path> ShellApp::allowed_form(const std::filesystem::path& path) const {
  std::lock_guard lock(m_delegates_mutex);
  if (!m_scope) return std::nullopt;
  return m_scope->allowed_form(path);
}

// An empty result also covers the case where no scope is installed, so it does not prove that a
// grant was saved.
std::optional<std::string> ShellApp::grant_save_error() const {
  std::lock_guard lock(m_delegates_mutex);
  if (!m_scope) return std::nullopt;
  return m_scope->grant_save_error();
}

bool ShellApp::was_chosen_by_user(const std::filesystem::path& dir) const {
  std::lock_guard lock(m_delegates_mutex);
  return m_scope && m_scope->was_chosen_by_user(dir);
}

// Numberings are kept under (document, id): id 7 opened twice in document 2 shares the counter at
// {2, 7}. Once document 3 is committed, the next call removes that entry and id 7 starts again
// from 0. Channels already open hold their own share of the counter, so the removal does not take
// it from them.
plumea_lib::Result<std::shared_ptr<plumea_lib::Channel>> ShellApp::open_channel(std::string_view reference) {
  auto id = parse_channel_reference(reference);
  if (!id) return plumea_lib::fail(fmt::format("{} is not a channel reference", reference));
  WebKitWebView* view = main_view();
  if (!view) return plumea_lib::fail(std::string("the window main has no web view"));
  // A reference passed to several calls, at once or one after another, is one channel
  // with one numbering. Numberings of earlier documents are of no use any more.
  const std::uint64_t generation = m_main_generation->load();
  ChannelSequence sequence;
  {
    std::lock_guard lock(m_channels_mutex);
    std::erase_if(m_channel_sequences, [generation](const auto& entry) { return entry.first.first != generation; });
    auto& slot = m_channel_sequences[{generation, *id}];
    if (!slot) slot = std::make_shared<std::atomic<std::uint64_t>>(0);
    sequence = slot;
  }
  return std::shared_ptr<plumea_lib::Channel>(
      std::make_shared<PageChannel>(view, *id, m_main_generation, generation, std::move(sequence)));
}

// The handshake gets two callbacks: one tells the page that a quit is wanted, the other stores the
// status and ends the loop. If the page answers stay_open, m_quit.cancel() is called on the main
// thread.
void ShellApp::request_exit_after_page(int status, QuitWait wait) {
  post_to_main([this, status, wait] {
    m_quit.begin(
        wait, [this] { emit("plumea://quit-requested", Json::object()); },
        [this, status] {
          m_exit_status = status;
          gtk_main_quit();
        });
  });
}

// Ends the loop without asking the page. The status is stored before gtk_main_quit, so
// exit_status() is right once the loop returns.
void ShellApp::request_exit(int status) {
  post_to_main([this, status] {
    m_exit_status = status;
    gtk_main_quit();
  });
}

}  // namespace plumea::shell
