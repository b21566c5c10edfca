/*
 * Connects the page's reminder calls to the engine. Arguments are read first, then the root is
 * requested, then the engine runs, and the first failure ends the call with its message as the
 * reply. No state is kept here; the root source and the engine are passed in with each call.
 */
#include "commands.hpp"

#include "lib/bridge/encoded_json.hpp"
#include "sync_items.hpp"

namespace plumea_lib::reminders {

namespace {

// Errors travel as a bare JSON string, the same form whichever step failed.
tl::unexpected<Json> refuse(std::string message) { return tl::unexpected<Json>(Json(std::move(message))); }

// Thousands of records: written once, straight to the reply's text.
Json records_reply(const std::vector<TaskReminderRecord>& records) {
  return bridge::encoded_json(serialize_list(records));
}

}  // namespace

bridge::Outcome sync_todo_reminders(const bridge::Args& args, AppHandle& app, const RootSource& root,
                                    const ReminderEngine& engine) {
  // One unreadable item refuses the whole call before anything else happens.
  auto items = args.custom<std::vector<SyncReminderItem>>("items", read_sync_items);
  if (!items) return refuse(std::move(items).error());
  // The root is requested anew on each call, so a changed workspace takes effect at once.
  auto approved = root();
  if (!approved) return refuse(std::move(approved).error());
  auto records = engine.sync_reminders(app, *approved, *items);
  if (!records) return refuse(std::move(records).error());
  return records_reply(*records);
}

bridge::Outcome get_reminder_records(const bridge::Args&, const RootSource& root, const ReminderEngine& engine) {
  auto approved = root();
  if (!approved) return refuse(std::move(approved).error());
  auto records = engine.get_records(*approved);
  if (!records) return refuse(std::move(records).error());
  return records_reply(*records);
}

bridge::Outcome dismiss_reminder(const bridge::Args& args, const RootSource& root, const ReminderEngine& engine) {
  auto reminder_id = args.text("reminderId");
  if (!reminder_id) return refuse(std::move(reminder_id).error());
  auto approved = root();
  if (!approved) return refuse(std::move(approved).error());
  auto dismissed = engine.dismiss_reminder(*approved, *reminder_id);
  if (!dismissed) return refuse(std::move(dismissed).error());
  // Dismissing produces no value, so success is a JSON null.
  return Json(nullptr);
}

}  // namespace plumea_lib::reminders
