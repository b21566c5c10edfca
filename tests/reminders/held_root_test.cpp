// The reminder store of the approved workspace is held by the folder's identity: once
// the root was moved or replaced by a link, no store file is written through its path.

#include <gtest/gtest.h>

#include "helpers.hpp"
#include "reminders/engine.hpp"
#include "reminders/store.hpp"
#include "workspace/rooted.hpp"

namespace plumea_lib::reminders {
namespace {

namespace fs = std::filesystem;
using testing::at;
using testing::fixed_clock;
using testing::make_record;
using testing::RecordingApp;
using testing::TempDir;
using State = ReminderDeliveryState;

class HeldStoreRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(ws());
    fs::create_directories(outside());
    auto dir = workspace::RootedDir::open(ws());
    ASSERT_TRUE(dir);
    auto identity = workspace::identity_of(dir->fd());
    ASSERT_TRUE(identity);
    m_held.emplace(ws(), *identity);
  }

  // From outside Plumea: the folder moves away and a link to another folder takes its name.
  void swap_root_for_a_link() {
    fs::rename(ws(), m_temp.path() / "ws.moved");
    fs::create_directory_symlink(outside(), ws());
  }

  fs::path ws() const { return m_temp.path() / "ws"; }
  fs::path outside() const { return m_temp.path() / "outside"; }
  const workspace::WorkspaceRoot& held() const { return *m_held; }

  TempDir m_temp;
  std::optional<workspace::WorkspaceRoot> m_held;
};

TEST_F(HeldStoreRoot, ASaveThroughASwappedRootIsRefusedAndWritesNothingOutside) {
  ASSERT_TRUE(save_store(held(), {1, {}}));
  swap_root_for_a_link();

  auto saved = save_store(held(), {1, {make_record("l", "t", State::scheduled)}});
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "Failed to write temporary reminders file: " + ws().string() +
                               " is no longer the folder chosen as the workspace: it was moved or replaced. Choose "
                               "the folder again.");
  EXPECT_TRUE(fs::is_empty(outside()));
  auto kept = keep_unusable_store(held());
  EXPECT_FALSE(kept);
  EXPECT_TRUE(fs::is_empty(outside()));
}

TEST_F(HeldStoreRoot, TheEngineNeverWritesTheStoreThroughASwappedRoot) {
  ReminderEngine engine(fixed_clock(at("2030-01-01T09:00:00Z")));
  RecordingApp app;
  ASSERT_TRUE(engine.set_workspace(app, held()));
  const std::vector<SyncReminderItem> items{};
  swap_root_for_a_link();

  (void)engine.sync_reminders(app, held(), items);
  (void)engine.dismiss_reminder(held(), "l:t");
  (void)engine.deliver_due(at("2031-01-01T00:00:00Z"));
  EXPECT_TRUE(fs::is_empty(outside()));
  EXPECT_TRUE(load_store_checked(held()).unusable);
}

}  // namespace
}  // namespace plumea_lib::reminders
