// Reminder engine figures: a sync of 10,000 to-do items against a store of 10,000
// records (the synchronous command the page sends after every change of its lists, on
// the main thread), and one worker pass over 10,000 records. Prints the median and the
// slowest of several runs; exits with status 2 when the sync is over its 50 ms budget.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "lib/app_handle.hpp"
#include "lib/bridge/args.hpp"
#include "lib/bridge/encoded_json.hpp"
#include "reminders/commands.hpp"
#include "reminders/engine.hpp"
#include "reminders/store.hpp"
#include "reminders/sync_items.hpp"

namespace rem = plumea_lib::reminders;
namespace fs = std::filesystem;
using plumea_lib::Json;

namespace {

constexpr int count = 10'000;
constexpr int runs = 15;
constexpr double sync_budget_ms = 50.0;

class QuietApp final : public plumea_lib::AppHandle {
 public:
  plumea_lib::Result<fs::path> user_dir(plumea_lib::UserDir) const override { return plumea_lib::fail("none"); }
  void emit(std::string_view, Json) override {}
  void notify(std::string, std::string) override {}
  void allow_directory(const fs::path&, bool) override {}
  bool is_path_allowed(const fs::path&) const override { return false; }
  bool was_chosen_by_user(const fs::path&) const override { return false; }
  plumea_lib::Result<std::shared_ptr<plumea_lib::Channel>> open_channel(std::string_view) override {
    return plumea_lib::fail("none");
  }
  void request_exit(int) override {}
};

std::string uuid_like(std::mt19937_64& random) {
  return fmt::format("{:016x}-{:016x}", random(), random());
}

struct Fixture {
  std::vector<rem::SyncReminderItem> items;
  Json items_json = Json::array();
};

// Page-like items: 100 lists of 100 tasks, dated over the coming year, all with a reminder.
Fixture make_items(bool shuffled) {
  std::mt19937_64 random(42);
  Fixture f;
  for (int list = 0; list < count / 100; ++list) {
    const auto list_id = uuid_like(random);
    for (int task = 0; task < 100; ++task) {
      rem::SyncReminderItem item{list_id,
                                 fmt::format("List {}", list),
                                 fmt::format("2099-{:02}-{:02}", 1 + list % 12, 1 + task % 28),
                                 uuid_like(random),
                                 fmt::format("Task {} of list {}", task, list),
                                 fmt::format("{:02}:{:02}", task % 24, (task * 7) % 60),
                                 false,
                                 true};
      f.items.push_back(item);
    }
  }
  if (shuffled) std::shuffle(f.items.begin(), f.items.end(), random);
  for (const auto& i : f.items) {
    f.items_json.push_back({{"listId", i.list_id}, {"listTitle", i.list_title}, {"listDate", i.list_date},
                            {"taskId", i.task_id}, {"taskTitle", i.task_title}, {"taskTime", i.task_time},
                            {"checked", i.checked}, {"reminderEnabled", i.reminder_enabled}});
  }
  return f;
}

struct Figures {
  double median;
  double worst;
};

Figures measure(const std::function<void()>& setup, const std::function<void()>& body) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    setup();
    const auto start = std::chrono::steady_clock::now();
    body();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.back()};
}

void print(const char* what, Figures f) { std::printf("%-66s median %7.2f ms   slowest %7.2f ms\n", what, f.median, f.worst); }

}  // namespace

int main() {
  const auto root = fs::temp_directory_path() / fmt::format("plumea-reminders-bench-{}", getpid());
  fs::create_directories(root);
  QuietApp app;
  bool over_budget = false;

  for (bool shuffled : {false, true}) {
    const auto fixture = make_items(shuffled);
    rem::ReminderEngine engine;
    // The store: the records of the same items, as an earlier sync left them.
    (void)engine.sync_reminders(app, root, fixture.items);
    const plumea_lib::bridge::Args args("sync_todo_reminders", Json{{"items", fixture.items_json}}, &app);
    const rem::RootSource source = [&]() -> plumea_lib::Result<plumea_lib::workspace::WorkspaceRoot> { return root; };

    const auto engine_only = measure([] {}, [&] { (void)engine.sync_reminders(app, root, fixture.items); });
    const auto reading = measure([] {}, [&] {
      if (!args.custom<std::vector<rem::SyncReminderItem>>("items", rem::read_sync_items)) std::abort();
    });
    const auto command = measure([] {}, [&] {
      auto reply = rem::sync_todo_reminders(args, app, source, engine);
      // The shell sends the reply as text; that is part of what the main thread does.
      std::string text;
      plumea_lib::bridge::append_json(text, *reply);
      if (text.empty()) std::abort();
    });
    // The floor: the same bytes the command must move, with no logic: the items text
    // parsed by the JSON library, the store file's text written through a temporary
    // file and renamed, and the reply's text copied once.
    const std::string items_text = fixture.items_json.dump();
    const std::string store_text = [&] {
      std::ifstream in(rem::store_path(root), std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    const auto floor = measure([] {}, [&] {
      const Json parsed = Json::parse(items_text);
      const auto temporary = root / "floor.tmp";
      {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(store_text.data(), static_cast<std::streamsize>(store_text.size()));
      }
      fs::rename(temporary, root / "floor.json");
      std::string reply(store_text);
      if (reply.empty() || parsed.empty()) std::abort();
    });
    const char* order = shuffled ? " (items shuffled)" : " (items in store order)";
    print(fmt::format("floor: parse items, write store bytes, copy reply{}", order).c_str(), floor);
    print(fmt::format("sync: engine (reconcile, save, copy){}", order).c_str(), engine_only);
    print(fmt::format("sync: reading the items argument{}", order).c_str(), reading);
    print(fmt::format("sync: whole command incl. reply as text{}", order).c_str(), command);
    over_budget = over_budget || command.median > sync_budget_ms;
  }

  {
    // A worker pass over 10,000 scheduled records: one with nothing due (the usual
    // pass: a scan), one where all fall due (scan, save and copies for posting).
    const auto fixture = make_items(false);
    rem::ReminderEngine engine;
    (void)engine.sync_reminders(app, root, fixture.items);
    const rem::Instant before_all{0, 0};
    print("worker pass, 10,000 scheduled, none due", measure([] {}, [&] { (void)engine.deliver_due(before_all); }));
    const rem::Instant after_all{5'000'000'000, 0};
    print("worker pass, 10,000 scheduled, all due (incl. save)", measure(
                                                                    [&] {
                                                                      engine.clear_workspace();
                                                                      fs::remove(rem::store_path(root));
                                                                      (void)engine.sync_reminders(app, root, fixture.items);
                                                                    },
                                                                    [&] {
                                                                      if (engine.deliver_due(after_all).size() != count) std::abort();
                                                                    }));
  }
  std::printf("store file: %ju bytes for %d records\n", static_cast<std::uintmax_t>(fs::file_size(rem::store_path(root))),
              count);
  fs::remove_all(root);
  if (over_budget) {
    std::printf("the sync command is over its %.0f ms budget\n", sync_budget_ms);
    return 2;
  }
  return 0;
}
