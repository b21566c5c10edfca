/*
 * Turns an already parsed JSON array into reminder items, giving up at the first element that does
 * not fit. An element may be an object keyed by field name or an array of eight values in the
 * order of `fields`, and both forms hand their values to read_field, which checks the JSON type
 * and stores the value by its index. That index ties the two forms together, so `fields`,
 * `visiting_order` and the target list in read_field have to change as one.
 */
#include "sync_items.hpp"

#include <array>
#include <string_view>

#include <fmt/format.h>

#include "lib/bridge/args.hpp"

namespace plumea_lib::reminders {
namespace {

constexpr std::size_t field_count = 8;
constexpr std::array<std::string_view, field_count> fields = {"listId",   "listTitle", "listDate", "taskId",
                                                              "taskTitle", "taskTime", "checked",  "reminderEnabled"};
// Object members are judged in ascending byte order of their keys, whatever order the
// page wrote them in: the indexes of `fields` sorted by name.
constexpr std::array<std::size_t, field_count> visiting_order = {6, 2, 0, 1, 7, 3, 5, 4};

std::string mismatch(const Json& found, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", bridge::describe_json_type(found), expected);
}

// Indexes 0 to 5 are text, 6 and 7 are booleans. Nothing is converted: null, or the number 1 for
// `checked`, is refused.
Result<void> read_field(SyncReminderItem& item, std::size_t index, const Json& value) {
  if (index >= 6) {
    if (!value.is_boolean()) return fail(mismatch(value, "a boolean"));
    (index == 6 ? item.checked : item.reminder_enabled) = value.get<bool>();
    return {};
  }
  if (!value.is_string()) return fail(mismatch(value, "a string"));
  std::string* targets[] = {&item.list_id,   &item.list_title, &item.list_date,
                            &item.task_id,   &item.task_title, &item.task_time};
  *targets[index] = value.get<std::string>();
  return {};
}

// Keys outside `fields` are ignored, because only the known names are looked up.
Result<SyncReminderItem> read_object(const Json& object) {
  SyncReminderItem item;
  std::array<bool, field_count> present{};
  for (std::size_t index : visiting_order) {
    auto it = object.find(fields[index]);
    if (it == object.end()) continue;
    present[index] = true;
    PLUMEA_TRY_VOID(read_field(item, index, *it));
  }
  // Absences are judged after every present value, so a numeric `taskId` is reported even when
  // `listId` is missing. Of several missing fields, the first in `fields` order is named.
  for (std::size_t i = 0; i < field_count; ++i) {
    if (!present[i]) return fail(fmt::format("missing field `{}`", fields[i]));
  }
  return item;
}

Result<SyncReminderItem> read_positional(const Json& array) {
  SyncReminderItem item;
  for (std::size_t i = 0; i < field_count; ++i) {
    // Three good values fail here with length 3, but a wrong type among them is reported first.
    if (i >= array.size()) {
      return fail(fmt::format("invalid length {}, expected struct SyncReminderItem with 8 elements", i));
    }
    PLUMEA_TRY_VOID(read_field(item, i, array[i]));
  }
  if (array.size() > field_count) {
    return fail(fmt::format("invalid length {}, expected fewer elements in array", array.size()));
  }
  return item;
}

}  // namespace

Result<std::vector<SyncReminderItem>> read_sync_items(const Json& value) {
  if (!value.is_array()) return fail(mismatch(value, "a sequence"));
  std::vector<SyncReminderItem> items;
  items.reserve(value.size());
  for (const auto& element : value) {
    if (element.is_object()) {
      PLUMEA_TRY(item, read_object(element));
      items.push_back(std::move(item));
    } else if (element.is_array()) {
      PLUMEA_TRY(item, read_positional(element));
      items.push_back(std::move(item));
    } else {
      return fail(mismatch(element, "struct SyncReminderItem"));
    }
  }
  return items;
}

}  // namespace plumea_lib::reminders
