/*
 * Checks that an ApprovedWorkspace hands out the root set last, reports an error when there is
 * none, and stops handing one out once an exception has escaped a section run under its lock. The
 * access struct causes that failure on purpose.
 */
#include "workspace/state.hpp"

#include <stdexcept>

#include <gtest/gtest.h>

namespace plumea_lib::workspace {

// Poisons the lock the way a failing critical section would.
struct ApprovedWorkspaceTestAccess {
  static void fail_under_lock(ApprovedWorkspace& workspace) {
    try {
      // The exception has to leave the callback for the lock to be marked; it is swallowed outside
      // so the test can go on.
      workspace.locked([] { throw std::runtime_error("boom"); });
    } catch (const std::runtime_error&) {
    }
  }
};

namespace {

TEST(ApprovedWorkspaceTest, SetRequireClear) {
  ApprovedWorkspace workspace;
  EXPECT_EQ(workspace.require().error(), "No workspace folder has been chosen yet.");
  workspace.set("/w/one");
  workspace.set("/w/two");
  EXPECT_EQ(workspace.require().value().path, "/w/two");
  workspace.clear();
  EXPECT_EQ(workspace.require().error(), "No workspace folder has been chosen yet.");
}

TEST(ApprovedWorkspaceTest, PoisonedLockStaysPoisonedAndFreezesTheRoot) {
  ApprovedWorkspace workspace;
  workspace.set("/w/one");
  ApprovedWorkspaceTestAccess::fail_under_lock(workspace);
  EXPECT_EQ(workspace.require().error(), "The workspace lock is poisoned. Restart Plumea.");
  // Neither call lifts the mark, so even a newly set root is not returned.
  workspace.clear();
  workspace.set("/w/two");
  EXPECT_EQ(workspace.require().error(), "The workspace lock is poisoned. Restart Plumea.");

  // The mark is tested before the root: an empty, poisoned workspace says "poisoned".
  ApprovedWorkspace empty;
  ApprovedWorkspaceTestAccess::fail_under_lock(empty);
  EXPECT_EQ(empty.require().error(), "The workspace lock is poisoned. Restart Plumea.");
}

}  // namespace
}  // namespace plumea_lib::workspace
