/*
 * Converts reminder records to JSON and back. Writing has two routes that give the same keys in
 * the same order: to_json builds a Json value out of the record's own strings, while write_record
 * appends text directly and serves serialize and serialize_list. Reading goes through a
 * JsonCursor, where read_record pairs the record_fields table with a switch over positions in it,
 * and read_state handles the nested state value. A failed step returns its error at once, so
 * callers get a complete record or none.
 */
#include "types.hpp"

#include <array>

#include <fmt/format.h>

#include "json_reader.hpp"
#include "lib/json/json_text.hpp"

namespace plumea_lib::reminders {
namespace {

// Indexed by the numeric value of ReminderDeliveryState, so the order here must match the enum:
// dismissed is 2 and entry 2 is "dismissed". A new state needs its name here and in the error text
// of state_from_name.
constexpr std::array<std::string_view, 4> state_names = {"scheduled", "delivered", "dismissed", "cancelled"};

// A name's position is the number read_field switches on: "state" stands at 8 and case 8 reads it.
// Moving a name means changing that switch and record_absent_ok with it.
constexpr std::array<std::string_view, 12> record_fields = {
    "id",   "taskId",       "listId", "taskTitle",   "listTitle",   "date",
    "time", "triggerAtUtc", "state",  "deliveredAt", "dismissedAt", "isOverdueNotice"};
// Runs parallel to record_fields; the two true entries, at 9 and 10, belong to "deliveredAt" and
// "dismissedAt".
constexpr std::array<bool, 12> record_absent_ok = {false, false, false, false, false, false,
                                                   false, false, false, true,  true,  false};

// The next character decides the branch: in JSON only null begins with n, and a string begins with
// a quote. Anything else is a type error, so a number never turns into text.
Result<std::optional<std::string>> read_optional_text(JsonCursor& cursor) {
  if (cursor.peek() == 'n') {
    PLUMEA_TRY_VOID(cursor.null());
    return std::optional<std::string>{};
  }
  if (cursor.peek() != '"') return cursor.invalid_type("a string");
  PLUMEA_TRY(text, cursor.string());
  return std::optional<std::string>{std::move(text)};
}

// Matches the exact spelling, case included, and turns the index back into the enum: "delivered"
// matches at 1 and gives delivered, while "Delivered" fails.
Result<ReminderDeliveryState> state_from_name(JsonCursor& cursor, const std::string& name) {
  for (std::size_t i = 0; i < state_names.size(); ++i) {
    if (state_names[i] == name) return static_cast<ReminderDeliveryState>(i);
  }
  return cursor.fail(fmt::format("unknown variant `{}`, expected one of `scheduled`, `delivered`, `dismissed`, "
                                 "`cancelled`",
                                 name));
}

}  // namespace

// The index is not checked, so the state must hold one of the four enumerators.
std::string_view state_name(ReminderDeliveryState state) { return state_names[static_cast<std::size_t>(state)]; }

// The clone is a temporary, which selects the overload below; that one empties the copy and the
// caller's record keeps its strings.
Json to_json(const TaskReminderRecord& record) { return to_json(record.clone()); }

// Moves the strings out, so the caller must not rely on the record's texts afterwards.
Json to_json(TaskReminderRecord&& r) {
  // An absent instant becomes null; its key is still written.
  auto optional = [](std::optional<std::string>& text) { return text ? Json(std::move(*text)) : Json(nullptr); };
  // Declaration order, so a JSON value that keeps insertion order writes the record's
  // own key order.
  Json out = Json::object();
  out["id"] = std::move(r.id);
  out["taskId"] = std::move(r.task_id);
  out["listId"] = std::move(r.list_id);
  out["taskTitle"] = std::move(r.task_title);
  out["listTitle"] = std::move(r.list_title);
  out["date"] = std::move(r.date);
  out["time"] = std::move(r.time);
  out["triggerAtUtc"] = std::move(r.trigger_at_utc);
  out["state"] = state_name(r.state);
  out["deliveredAt"] = optional(r.delivered_at);
  out["dismissedAt"] = optional(r.dismissed_at);
  out["isOverdueNotice"] = r.is_overdue_notice;
  return out;
}

Json to_json(std::vector<TaskReminderRecord>&& records) {
  Json out = Json::array();
  // Works on the underlying vector, so room for all records can be reserved before they are moved
  // in.
  auto& array = out.get_ref<Json::array_t&>();
  array.reserve(records.size());
  for (auto& record : records) array.push_back(to_json(std::move(record)));
  return out;
}

namespace {

// Bytes that are not UTF-8 never reach a record (every reader checks its input).
void write_string(std::string& out, std::string_view text) { json::append_string(out, text); }

}  // namespace

void write_record(std::string& out, const TaskReminderRecord& r, JsonStyle style, int depth) {
  const bool pretty = style == JsonStyle::pretty;
  // Each field starts on a new line one level deeper than the closing brace: at depth 1 that is
  // four spaces, with the brace at two. In the compact style this is empty, so the same code
  // writes both styles.
  const std::string inner = pretty ? "\n" + std::string(static_cast<std::size_t>(depth + 1) * 2, ' ') : "";
  const char* colon = pretty ? ": " : ":";
  bool first = true;
  // The comma goes before every key but the first, which leaves none after the last field.
  auto key = [&](std::string_view name) {
    if (!first) out += ',';
    first = false;
    out += inner;
    write_string(out, name);
    out += colon;
  };
  auto text = [&](std::string_view name, std::string_view value) {
    key(name);
    write_string(out, value);
  };
  auto optional = [&](std::string_view name, const std::optional<std::string>& value) {
    key(name);
    if (value) {
      write_string(out, *value);
    } else {
      out += "null";
    }
  };
  out += '{';
  text("id", r.id);
  text("taskId", r.task_id);
  text("listId", r.list_id);
  text("taskTitle", r.task_title);
  text("listTitle", r.list_title);
  text("date", r.date);
  text("time", r.time);
  text("triggerAtUtc", r.trigger_at_utc);
  text("state", state_name(r.state));
  optional("deliveredAt", r.delivered_at);
  optional("dismissedAt", r.dismissed_at);
  key("isOverdueNotice");
  out += r.is_overdue_notice ? "true" : "false";
  if (pretty) {
    out += '\n';
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
  }
  out += '}';
}

std::string serialize(const TaskReminderRecord& record, JsonStyle style) {
  std::string out;
  write_record(out, record, style, 0);
  return out;
}

std::string serialize_list(const std::vector<TaskReminderRecord>& records) {
  std::string out;
  // Reserves the two brackets plus 320 bytes a record, so 10 records reserve 3202 bytes. This is
  // no limit: longer records just make the string grow.
  out.reserve(2 + records.size() * 320);
  out += '[';
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (i > 0) out += ',';
    write_record(out, records[i], JsonStyle::compact, 0);
  }
  out += ']';
  return out;
}

Result<ReminderDeliveryState> read_state(JsonCursor& cursor) {
  const auto next = cursor.peek();
  if (next == '"') {
    PLUMEA_TRY(name, cursor.string());
    return state_from_name(cursor, name);
  }
  if (next != '{') return cursor.fail("expected value");
  // Follows a value such as {"delivered":null} piece by piece. A second key fails, because a comma
  // then stands where the closing brace is expected.
  PLUMEA_TRY_VOID(cursor.enter());
  cursor.bump();
  if (cursor.peek() != '"') return cursor.fail("key must be a string");
  PLUMEA_TRY(name, cursor.string());
  PLUMEA_TRY(state, state_from_name(cursor, name));
  if (!cursor.eat(':')) return cursor.fail("expected `:`");
  PLUMEA_TRY_VOID(cursor.null());
  if (!cursor.eat('}')) return cursor.fail("expected value");
  cursor.leave();
  return state;
}

Result<TaskReminderRecord> read_record(JsonCursor& cursor) {
  TaskReminderRecord r;
  // The target is assigned only after the string was read without error.
  auto text_into = [&](std::string& target) -> Result<void> {
    PLUMEA_TRY(text, cursor.string());
    target = std::move(text);
    return {};
  };
  auto optional_into = [&](std::optional<std::string>& target) -> Result<void> {
    PLUMEA_TRY(text, read_optional_text(cursor));
    target = std::move(text);
    return {};
  };
  auto read_field = [&](std::size_t index) -> Result<void> {
    switch (index) {
      case 0: return text_into(r.id);
      case 1: return text_into(r.task_id);
      case 2: return text_into(r.list_id);
      case 3: return text_into(r.task_title);
      case 4: return text_into(r.list_title);
      case 5: return text_into(r.date);
      case 6: return text_into(r.time);
      case 7: return text_into(r.trigger_at_utc);
      // The braces give the variable declared by PLUMEA_TRY its own scope, so later case labels do
      // not jump over its initialisation.
      case 8: {
        PLUMEA_TRY(state, read_state(cursor));
        r.state = state;
        return {};
      }
      case 9: return optional_into(r.delivered_at);
      case 10: return optional_into(r.dismissed_at);
      // Takes index 11, "isOverdueNotice". A field added to the table would also land here until
      // it gets its own case.
      default: {
        PLUMEA_TRY(flag, cursor.boolean());
        r.is_overdue_notice = flag;
        return {};
      }
    }
  };
  // The two optional instants read as absent when their keys are missing.
  auto absent = [](std::size_t) {};
  const StructShape shape{"TaskReminderRecord", record_fields, record_absent_ok};
  PLUMEA_TRY_VOID(read_struct(cursor, shape, read_field, absent));
  return r;
}

Result<TaskReminderRecord> deserialize_record(std::string_view text) {
  JsonCursor cursor(text);
  PLUMEA_TRY(record, read_record(cursor));
  // Runs before the record is returned, so a good record followed by other text still gives an
  // error.
  PLUMEA_TRY_VOID(cursor.finish());
  return record;
}

Result<ReminderDeliveryState> deserialize_state(std::string_view text) {
  JsonCursor cursor(text);
  PLUMEA_TRY(state, read_state(cursor));
  PLUMEA_TRY_VOID(cursor.finish());
  return state;
}

}  // namespace plumea_lib::reminders
