#pragma once
// The reminder subsystem's values: the stored record of one task's reminder, the store
// file's content and the page's sync item. Plain values without locks; the engine's
// lock guards its list of records.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/app_handle.hpp"
#include "lib/result.hpp"

namespace plumea_lib::reminders {

class JsonCursor;

enum class ReminderDeliveryState { scheduled, delivered, dismissed, cancelled };

std::string_view state_name(ReminderDeliveryState state);

struct TaskReminderRecord {
  std::string id;  // listId + ":" + taskId, compared byte for byte
  std::string task_id;
  std::string list_id;
  std::string task_title;
  std::string list_title;
  std::string date;  // the list date as the page sent it
  std::string time;  // the task time as the page sent it
  std::string trigger_at_utc;
  ReminderDeliveryState state = ReminderDeliveryState::scheduled;
  std::optional<std::string> delivered_at;
  std::optional<std::string> dismissed_at;
  bool is_overdue_notice = false;

  // An independent copy (the engine hands out copies, never its own records).
  TaskReminderRecord clone() const { return *this; }
  bool operator==(const TaskReminderRecord&) const = default;
};

struct ReminderStoreData {
  std::uint32_t version = 0;
  std::vector<TaskReminderRecord> reminders;
  bool operator==(const ReminderStoreData&) const = default;
};

struct SyncReminderItem {
  std::string list_id;
  std::string list_title;
  std::string list_date;
  std::string task_id;
  std::string task_title;
  std::string task_time;
  bool checked = false;
  bool reminder_enabled = false;
  bool operator==(const SyncReminderItem&) const = default;
};

// The same record as the bridge's JSON value (replies and event payloads); the list form
// takes the records over.
Json to_json(const TaskReminderRecord& record);
Json to_json(TaskReminderRecord&& record);
Json to_json(std::vector<TaskReminderRecord>&& records);

enum class JsonStyle { compact, pretty };
// The record as JSON text, keys in declaration order. Writing never fails.
std::string serialize(const TaskReminderRecord& record, JsonStyle style);
// Appends the record; in the pretty style its closing brace stands `depth` levels in.
void write_record(std::string& out, const TaskReminderRecord& record, JsonStyle style, int depth);
// The records as one compact JSON array: the text of the list's bridge value.
std::string serialize_list(const std::vector<TaskReminderRecord>& records);

// Reads one record (object or positional array) at the cursor.
Result<TaskReminderRecord> read_record(JsonCursor& cursor);
// Reads one state name (or an object holding only that name with a null value).
Result<ReminderDeliveryState> read_state(JsonCursor& cursor);

// Whole-text readers: only white space may surround the value.
Result<TaskReminderRecord> deserialize_record(std::string_view text);
Result<ReminderDeliveryState> deserialize_state(std::string_view text);

}  // namespace plumea_lib::reminders
