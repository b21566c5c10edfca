/*
 * Prints HTML to a PDF through a chain of main-loop callbacks: start() checks the arguments and
 * target, makes a PrintJob and loads the text into a hidden view; the finished load starts
 * print(), and the printer's "finished" signal leads to deliver(), which leaves the file work to a
 * pool task. The same raw PrintJob pointer travels through the signals as their data. Several
 * signals can report on one job, so `loaded` lets one load result through and `ended` marks that
 * the reply is settled. Both fail_job() and deliver() close with dispose(), which frees the job
 * later.
 */
#include "print_pdf.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <fmt/format.h>

#include "lib/bridge/args.hpp"
#include "shell/fs/core/fs_ops_core.hpp"
#include "threading.hpp"

namespace plumea::shell {

using plumea_lib::fail;
using plumea_lib::Result;
using plumea_lib::Json;
using plumea_lib::UserDir;
using plumea_lib::bridge::Args;
using plumea_lib::bridge::Outcome;

namespace fs = std::filesystem;

Result<PrintRequest> read_print_request(const Json& args) {
  const Args read(std::string(print_to_pdf_op), args);
  PLUMEA_TRY(html, read.text("html"));
  if (html.empty())
    return fail(plumea_lib::bridge::argument_refusal(print_to_pdf_op, "html", "there is nothing to print"));
  // Read only so that an unusable path is refused before any work; the path itself is taken later
  // from the same argument object.
  PLUMEA_TRY(path, read.text("path"));
  (void)path;
  return PrintRequest{std::move(html)};
}

namespace {

Outcome refuse(std::string text) { return tl::unexpected<Json>(std::move(text)); }

// Nothing the printed text names is fetched: every web address goes to a proxy that is not
// there, and the view's own data is kept in memory only.
constexpr const char* unreachable_proxy = "http://127.0.0.1:9";

// Made in start() and deleted by the idle callback of dispose(). `app` is borrowed, so it must
// outlive both the job and its pool task.
struct PrintJob {
  Json args;
  std::shared_ptr<FsScope> scope;
  plumea_lib::AppHandle* app = nullptr;
  Responder respond;
  fs::path temporary;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  WebKitPrintOperation* operation = nullptr;
  bool loaded = false;
  bool ended = false;
  std::string failure;
};

// The widgets go once the signal that ended the job has returned. A job ends once.
void dispose(PrintJob* job) {
  job->ended = true;
  // Freeing the view or the operation inside its own signal would destroy the object that is still
  // emitting. Until the idle call runs, the job stays readable, so a late signal can still check
  // `ended`.
  g_idle_add(
      [](gpointer data) -> gboolean {
        auto* done = static_cast<PrintJob*>(data);
        if (done->operation) g_object_unref(done->operation);
        // The view goes with the window that contains it, so it needs no release of its own.
        if (done->window) gtk_widget_destroy(done->window);
        delete done;
        return G_SOURCE_REMOVE;
      },
      job);
}

void remove_temporary(const fs::path& path) {
  // The error_code overload does not throw on a failed removal, which matters because fail_job()
  // runs inside GLib callbacks.
  std::error_code ignored;
  fs::remove(path, ignored);
}

void fail_job(PrintJob* job, std::string text) {
  remove_temporary(job->temporary);
  job->respond(refuse(std::move(text)));
  dispose(job);
}

// Reads the printed file and writes it where the page asked, on the file-work pool.
void deliver(PrintJob* job) {
  // The task works on copies, because dispose() below lets the job be deleted while the task is
  // still running.
  spawn([args = job->args, scope = job->scope, app = job->app, temporary = job->temporary,
         respond = job->respond] {
    std::ifstream in(temporary, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    remove_temporary(temporary);
    // make_temporary() leaves an empty file behind, so its existence proves nothing: a printer
    // that wrote nothing gives zero bytes and fails this test of the first five characters.
    if (bytes.rfind("%PDF-", 0) != 0) {
      respond(refuse(std::string("The PDF could not be made: printing produced no file.")));
      return;
    }
    respond(write_scoped_file(print_to_pdf_op, args, bytes, *scope, *app));
  });
  dispose(job);
}

// A web process that dies before printing ends would leave the page waiting forever.
void on_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  auto* job = static_cast<PrintJob*>(data);
  if (!job->ended) fail_job(job, std::string("The PDF could not be made: the printing view stopped."));
}

void on_print_failed(WebKitPrintOperation*, GError* error, gpointer data) {
  // Only notes the reason and leaves the ending to on_print_finished(), so the page gets one
  // reply. The fallback text matters, since an empty `failure` would count as success there.
  static_cast<PrintJob*>(data)->failure = error && error->message ? error->message : "printing failed";
}

// "finished" follows "failed" as well.
void on_print_finished(WebKitPrintOperation*, gpointer data) {
  auto* job = static_cast<PrintJob*>(data);
  // The web process may have died first, in which case the reply has already gone out.
  if (job->ended) return;
  if (!job->failure.empty()) {
    fail_job(job, fmt::format("The PDF could not be made: {}", job->failure));
    return;
  }
  deliver(job);
}

void print(PrintJob* job) {
  job->operation = webkit_print_operation_new(job->view);
  GtkPrintSettings* settings = gtk_print_settings_new();
  // This name selects GTK's file printer, which takes its format and target from the two settings
  // below.
  gtk_print_settings_set_printer(settings, "Print to File");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  g_autofree char* uri = g_filename_to_uri(job->temporary.c_str(), nullptr, nullptr);
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  GtkPageSetup* page = gtk_page_setup_new();
  GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
  gtk_page_setup_set_paper_size_and_default_margins(page, a4);
  gtk_paper_size_free(a4);
  webkit_print_operation_set_print_settings(job->operation, settings);
  webkit_print_operation_set_page_setup(job->operation, page);
  g_object_unref(settings);
  g_object_unref(page);
  // Connected before printing starts, since the print call does not wait for the result and these
  // signals bring it.
  g_signal_connect(job->operation, "failed", G_CALLBACK(on_print_failed), job);
  g_signal_connect(job->operation, "finished", G_CALLBACK(on_print_finished), job);
  webkit_print_operation_print(job->operation);
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* job = static_cast<PrintJob*>(data);
  // Earlier load stages also arrive here and are skipped. `loaded` prevents a second print, and
  // also a print after on_load_failed() has set it.
  if (event != WEBKIT_LOAD_FINISHED || job->loaded || job->ended) return;
  job->loaded = true;
  print(job);
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, char*, GError* error, gpointer data) {
  auto* job = static_cast<PrintJob*>(data);
  if (job->loaded) return TRUE;
  // WebKit follows a failed load with a "finished" stage, so the flag must be set here or
  // on_load_changed() would go on to print. Returning TRUE keeps WebKit's own error page away.
  job->loaded = true;
  fail_job(job, fmt::format("The PDF could not be made: {}", error && error->message ? error->message : "no page"));
  return TRUE;
}

// Only the given text itself is shown: any navigation away from it is refused.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* job = static_cast<PrintJob*>(data);
  // Loading the given HTML asks for a decision as well, so refusal starts only once that load has
  // ended.
  if (job->loaded) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  webkit_policy_decision_use(decision);
  return TRUE;
}

WebKitWebView* offscreen_view() {
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
  WebKitNetworkProxySettings* proxy = webkit_network_proxy_settings_new(unreachable_proxy, nullptr);
  webkit_website_data_manager_set_network_proxy_settings(data, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
  webkit_network_proxy_settings_free(proxy);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_javascript(settings, FALSE);
  webkit_settings_set_auto_load_images(settings, FALSE);
  // The web context can be set only at construction, hence g_object_new with properties.
  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings, nullptr));
  g_object_unref(settings);
  g_object_unref(context);
  return view;
}

// A private file for the printer to write: created here (0600) so no one else's file is used.
Result<fs::path> make_temporary(const plumea_lib::AppHandle& app) {
  PLUMEA_TRY(cache, app.user_dir(UserDir::cache));
  std::error_code error;
  fs::create_directories(cache, error);
  if (error) return fail(fmt::format("Unable to prepare the cache folder: {}", error.message()));
  std::string name = (cache / "print-XXXXXX.pdf").string();
  // The 4 is the length of ".pdf", the ending after the six X that mkstemps must keep. It writes
  // the chosen name back into `name`.
  const int fd = mkstemps(name.data(), 4);
  if (fd < 0) {
    return fail(
        fmt::format("Unable to make a temporary file: {}", std::error_code(errno, std::generic_category()).message()));
  }
  close(fd);
  return fs::path(name);
}

void start(const Json& args, const std::shared_ptr<FsScope>& scope, plumea_lib::AppHandle& app, Responder respond) {
  auto request = read_print_request(args);
  if (!request) return respond(refuse(std::move(request).error()));
  if (auto allowed = check_writable_path(print_to_pdf_op, args, *scope, app); !allowed)
    return respond(refuse(std::move(allowed).error()));
  auto temporary = make_temporary(app);
  if (!temporary) return respond(refuse(std::move(temporary).error()));

  // Up to here a refusal answers directly, as there is no job to clean up; `respond` is moved only
  // after the last of them.
  auto* job = new PrintJob;
  job->args = args;
  job->scope = scope;
  job->app = &app;
  job->respond = std::move(respond);
  job->temporary = std::move(*temporary);
  job->view = offscreen_view();
  job->window = gtk_offscreen_window_new();
  gtk_container_add(GTK_CONTAINER(job->window), GTK_WIDGET(job->view));
  gtk_widget_show_all(job->window);
  g_signal_connect(job->view, "decide-policy", G_CALLBACK(on_decide_policy), job);
  g_signal_connect(job->view, "load-changed", G_CALLBACK(on_load_changed), job);
  g_signal_connect(job->view, "load-failed", G_CALLBACK(on_load_failed), job);
  g_signal_connect(job->view, "web-process-terminated", G_CALLBACK(on_process_terminated), job);
  webkit_web_view_load_html(job->view, request->html.c_str(), "about:blank");
}

}  // namespace

void register_print_ops(ShellOps& ops, std::shared_ptr<FsScope> scope) {
  ops.add(std::string(print_to_pdf_op),
          [scope = std::move(scope)](const Json& args, plumea_lib::AppHandle& app, Responder respond) {
            start(args, scope, app, std::move(respond));
          });
}

}  // namespace plumea::shell
