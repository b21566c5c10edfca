#include "reconcile.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>

#include "lib/log.hpp"

namespace plumea_lib::reminders {
namespace {

// The stored records that no item has taken yet. An item takes the first pool record
// with its id; the last pool record then moves into the freed place. The index by id
// answers "first with this id" without scanning the pool, and follows every move, so
// the outcome is the same as a scan from the pool's start.
class Pool {
 public:
  explicit Pool(std::vector<TaskReminderRecord>& records) : m_records(records) {
    m_slots.reserve(records.size());
    m_positions.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
      m_slots.push_back(i);
      m_positions[records[i].id].push_back(i);
    }
  }

  // The index (into the stored records) of the taken record.
  std::optional<std::size_t> take(std::string_view id) {
    auto found = m_positions.find(id);
    if (found == m_positions.end() || found->second.empty()) return std::nullopt;
    auto& positions = found->second;
    auto first = std::min_element(positions.begin(), positions.end());
    const std::size_t position = *first;
    positions.erase(first);

    const std::size_t taken = m_slots[position];
    const std::size_t last = m_slots.size() - 1;
    if (position != last) {
      const std::size_t moved = m_slots[last];
      m_slots[position] = moved;
      auto& moved_positions = m_positions[m_records[moved].id];
      std::replace(moved_positions.begin(), moved_positions.end(), last, position);
    }
    m_slots.pop_back();
    return taken;
  }

  // The records left over, in pool order.
  const std::vector<std::size_t>& remaining() const { return m_slots; }

 private:
  // The index's keys view the ids in here: the records stay in place, their ids
  // unchanged, while the pool lives.
  const std::vector<TaskReminderRecord>& m_records;
  std::vector<std::size_t> m_slots;
  std::unordered_map<std::string_view, std::vector<std::size_t>> m_positions;
};

void cancel_if_scheduled(TaskReminderRecord& record) {
  if (record.state == ReminderDeliveryState::scheduled) record.state = ReminderDeliveryState::cancelled;
}

TaskReminderRecord new_record(const SyncReminderItem& item, std::string id, Instant due) {
  TaskReminderRecord record;
  record.id = std::move(id);
  record.task_id = item.task_id;
  record.list_id = item.list_id;
  record.task_title = item.task_title;
  record.list_title = item.list_title;
  record.date = item.list_date;
  record.time = item.task_time;
  record.trigger_at_utc = format_instant(due);
  return record;
}

}  // namespace

ReconcileOutcome reconcile_sync_items(std::vector<TaskReminderRecord> records,
                                      const std::vector<SyncReminderItem>& items, Instant now) {
  ReconcileOutcome outcome;
  outcome.records.reserve(records.size() + items.size());
  // Taken records are moved out only at the end: the pool reads ids from `records`.
  std::vector<std::optional<TaskReminderRecord>> created;
  struct Entry {
    std::optional<std::size_t> stored;  // a stored record, possibly changed in place
    std::optional<std::size_t> fresh;   // or a new record in `created`
  };
  std::vector<Entry> order;
  order.reserve(records.size() + items.size());
  std::string now_text;
  {
    Pool pool(records);
    for (const auto& item : items) {
      std::string id = item.list_id + ":" + item.task_id;
      const auto stored = pool.take(id);

      if (item.checked || !item.reminder_enabled) {
        if (stored) {
          cancel_if_scheduled(records[*stored]);
          order.push_back({stored, std::nullopt});
        }
        continue;
      }

      auto due = parse_due_instant(item.list_date, item.task_time);
      if (!due) {
        log::warn(reconcile_log_target, "Skipping invalid reminder trigger for task {}: {}", item.task_id, due.error());
        if (stored) order.push_back({stored, std::nullopt});
        continue;
      }

      if (stored && records[*stored].date == item.list_date && records[*stored].time == item.task_time) {
        auto& kept = records[*stored];
        kept.task_title = item.task_title;
        kept.list_title = item.list_title;
        order.push_back({stored, std::nullopt});
        continue;
      }

      auto record = new_record(item, std::move(id), *due);
      if (is_due(*due, now)) {
        if (now_text.empty()) now_text = format_instant(now);
        record.state = ReminderDeliveryState::delivered;
        record.delivered_at = now_text;
        record.is_overdue_notice = true;
        outcome.notices.push_back(record.clone());
      }
      created.push_back(std::move(record));
      order.push_back({std::nullopt, created.size() - 1});
    }
    for (std::size_t index : pool.remaining()) {
      cancel_if_scheduled(records[index]);
      order.push_back({index, std::nullopt});
    }
  }
  for (auto& entry : order) {
    outcome.records.push_back(entry.stored ? std::move(records[*entry.stored]) : std::move(*created[*entry.fresh]));
  }
  return outcome;
}

ReconcileOutcome reconcile_startup_records(std::vector<TaskReminderRecord> records, Instant now) {
  ReconcileOutcome outcome;
  std::string now_text;
  for (auto& record : records) {
    if (record.state != ReminderDeliveryState::scheduled) continue;
    const auto due = parse_instant(record.trigger_at_utc);
    if (!due || !is_due(*due, now)) continue;
    if (now_text.empty()) now_text = format_instant(now);
    record.state = ReminderDeliveryState::delivered;
    record.delivered_at = now_text;
    record.is_overdue_notice = true;
    outcome.notices.push_back(record.clone());
  }
  outcome.records = std::move(records);
  return outcome;
}

}  // namespace plumea_lib::reminders
