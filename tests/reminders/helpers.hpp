#pragma once
// Shared fixtures of the reminder tests: temporary workspaces, a recording application
// handle, a capture sink for the logging facade, a scoped local time zone, and record
// builders.

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "lib/app_handle.hpp"
#include "lib/log.hpp"
#include "reminders/time.hpp"
#include "reminders/types.hpp"

namespace plumea_lib::reminders::testing {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return m_path; }
  fs::path sidecar() const { return m_path / ".plumea"; }
  fs::path store() const { return sidecar() / "reminders.json"; }

 private:
  fs::path m_path;
};

std::string read_file(const fs::path& path);
void write_file(const fs::path& path, std::string_view bytes);

// Catches every record sent to the logging facade while it lives.
class LogCapture {
 public:
  struct Entry {
    log::Level level;
    std::string target;
    std::string message;
  };
  LogCapture();
  ~LogCapture();
  std::vector<Entry> entries() const;

 private:
  mutable std::mutex m_mutex;
  std::vector<Entry> m_entries;
  log::Sink m_previous;
};

// Sets `TZ` for the test and puts the earlier zone back afterwards.
class ScopedZone {
 public:
  explicit ScopedZone(const char* zone);
  ~ScopedZone();

 private:
  std::optional<std::string> m_previous;
};

// An application handle that records notifications and events.
class RecordingApp : public AppHandle {
 public:
  struct Notice {
    std::string summary;
    std::string body;
    bool operator==(const Notice&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Notice& n) {
      return out << "{\"" << n.summary << "\", \"" << n.body << "\"}";
    }
  };
  struct Event {
    std::string name;
    Json payload;
  };

  Result<fs::path> user_dir(UserDir) const override { return fail("no user folders in tests"); }
  void emit(std::string_view event, Json payload) override;
  void notify(std::string summary, std::string body) override;
  void allow_directory(const fs::path&, bool) override {}
  bool is_path_allowed(const fs::path&) const override { return false; }
  bool was_chosen_by_user(const fs::path&) const override { return false; }
  Result<std::shared_ptr<Channel>> open_channel(std::string_view) override { return fail("no channels"); }
  void request_exit(int) override {}

  std::vector<Notice> notices() const;
  std::vector<Event> events() const;
  // Makes `notify` fail at once, as a notification plug-in without a service might.
  void fail_notifications() { m_fail_notify = true; }

 private:
  mutable std::mutex m_mutex;
  std::vector<Notice> m_notices;
  std::vector<Event> m_events;
  bool m_fail_notify = false;
};

// A fixed clock reading.
inline Instant at(std::string_view rfc3339) {
  auto instant = parse_instant(rfc3339);
  if (!instant) throw std::invalid_argument(std::string(rfc3339));
  return *instant;
}
inline Clock fixed_clock(Instant now) {
  return [now] { return now; };
}

// A record as reconciliation would make it.
TaskReminderRecord make_record(std::string list_id, std::string task_id, ReminderDeliveryState state,
                               std::string trigger = "2099-01-01T12:00:00+00:00");
SyncReminderItem make_item(std::string list_id, std::string task_id, std::string date, std::string time,
                           bool checked = false, bool enabled = true);

}  // namespace plumea_lib::reminders::testing
