/*
 * Test support that changes process-wide or disk state in a constructor and undoes it in the
 * destructor: a temporary folder, the logging sink and the `TZ` variable. Because the earlier sink
 * and zone are saved per object, nested ones must end in reverse order. The recording classes
 * append under a mutex and hand out copies, so a test can read them while other threads still add
 * entries. The builders derive ids and titles from the list and task ids, which lets tests predict
 * whole records.
 */
#include "helpers.hpp"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

namespace plumea_lib::reminders::testing {

TempDir::TempDir() {
  // `mkdtemp` replaces the six X characters in place, so the pattern must be a writable string and
  // holds the real name afterwards.
  std::string pattern = (fs::temp_directory_path() / "plumea-reminders-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  // Links in the temporary folder's own path are resolved here, so paths built from it compare
  // equal to resolved ones.
  m_path = fs::canonical(pattern);
}

TempDir::~TempDir() {
  std::error_code ignored;
  // A test may have taken rights away from the folder; without them its entries could not be
  // deleted. Both calls take an error code because a destructor must not throw.
  fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(m_path, ignored);
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_file(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

LogCapture::LogCapture() {
  m_previous = log::set_sink([this](const log::Record& record) {
    std::lock_guard lock(m_mutex);
    m_entries.push_back({record.level, std::string(record.target), std::string(record.message)});
  });
}

LogCapture::~LogCapture() { log::set_sink(std::move(m_previous)); }

std::vector<LogCapture::Entry> LogCapture::entries() const {
  std::lock_guard lock(m_mutex);
  return m_entries;
}

ScopedZone::ScopedZone(const char* zone) {
  // The value is copied before `setenv`, which may invalidate the pointer from `getenv`.
  if (const char* previous = std::getenv("TZ")) m_previous = previous;
  setenv("TZ", zone, 1);
  tzset();
}

ScopedZone::~ScopedZone() {
  if (m_previous) {
    setenv("TZ", m_previous->c_str(), 1);
  } else {
    // A variable that was unset is removed again, since an empty `TZ` is not the same as none.
    unsetenv("TZ");
  }
  tzset();
}

void RecordingApp::emit(std::string_view event, Json payload) {
  std::lock_guard lock(m_mutex);
  m_events.push_back({std::string(event), std::move(payload)});
}

void RecordingApp::notify(std::string summary, std::string body) {
  // The failure comes before the push, so a failed notification leaves no notice behind.
  if (m_fail_notify) throw std::runtime_error("the notification service is not available");
  std::lock_guard lock(m_mutex);
  m_notices.push_back({std::move(summary), std::move(body)});
}

std::vector<RecordingApp::Notice> RecordingApp::notices() const {
  std::lock_guard lock(m_mutex);
  return m_notices;
}

std::vector<RecordingApp::Event> RecordingApp::events() const {
  std::lock_guard lock(m_mutex);
  return m_events;
}

TaskReminderRecord make_record(std::string list_id, std::string task_id, ReminderDeliveryState state,
                               std::string trigger) {
  TaskReminderRecord record;
  // The id must be joined before the two arguments are moved from; the titles below therefore read
  // the record's fields.
  record.id = list_id + ":" + task_id;
  record.task_id = std::move(task_id);
  record.list_id = std::move(list_id);
  record.task_title = "Task " + record.task_id;
  record.list_title = "List " + record.list_id;
  record.date = "2030-01-01";
  record.time = "12:00";
  record.trigger_at_utc = std::move(trigger);
  record.state = state;
  if (state == ReminderDeliveryState::delivered) record.delivered_at = "2029-12-31T00:00:00+00:00";
  if (state == ReminderDeliveryState::dismissed) record.dismissed_at = "2029-12-31T00:00:00+00:00";
  return record;
}

SyncReminderItem make_item(std::string list_id, std::string task_id, std::string date, std::string time,
                           bool checked, bool enabled) {
  SyncReminderItem item;
  // Titles come first here, while both ids still hold their text.
  item.list_title = "List " + list_id;
  item.task_title = "Task " + task_id;
  item.list_id = std::move(list_id);
  item.task_id = std::move(task_id);
  item.list_date = std::move(date);
  item.task_time = std::move(time);
  item.checked = checked;
  item.reminder_enabled = enabled;
  return item;
}

}  // namespace plumea_lib::reminders::testing
