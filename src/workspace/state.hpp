#pragma once
// The approved workspace root, shared by every workspace and reminder command.
// Thread-safe; the lock is held only to copy, replace or empty the root.

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "guard.hpp"
#include "lib/app_handle.hpp"
#include "lib/result.hpp"

namespace plumea_lib::workspace {

inline constexpr const char* no_workspace_message = "No workspace folder has been chosen yet.";
inline constexpr const char* poisoned_message = "The workspace lock is poisoned. Restart Plumea.";

// Who else wants to know when the approved root changes (the reminder engine). The
// workspace module cannot include the reminders module, so src/main connects them.
struct WorkspaceHandOff {
  // After an approval stored the canonical root. Must not fail the approval.
  std::function<void(AppHandle& app, const WorkspaceRoot& root)> approved;
  // After the root was forgotten.
  std::function<void()> forgotten;
};

class ApprovedWorkspace {
 public:
  // Replaces any previous root (held by the identity of the folder approval opened),
  // which is kept among the roots opened before. Does nothing once the lock is poisoned.
  void set(WorkspaceRoot root);
  // Forgets the root. Does nothing once the lock is poisoned.
  void clear();
  // A copy of the root; fails when the lock is poisoned (tested first) or no root is set.
  // Whether the folder is still there is for the guard to judge, outside the lock.
  Result<WorkspaceRoot> require() const;
  // A root that was the approved one earlier in this run, by its canonical path: a save
  // the page queued for it before it moved on may still land there. None when the lock
  // is poisoned.
  std::optional<WorkspaceRoot> opened_before(const std::filesystem::path& canonical) const;

  // Set once at start-up, read by the approve and forget commands.
  void set_hand_off(WorkspaceHandOff hand_off);
  WorkspaceHandOff hand_off() const;

 private:
  friend struct ApprovedWorkspaceTestAccess;

  // Runs `change` under the lock. A C++ mutex does not poison itself, so an exception
  // escaping the critical section sets the mark by hand; it then stays for the process.
  template <class F>
  void locked(F&& change) const {
    std::lock_guard lock(m_mutex);
    if (m_poisoned) return;
    try {
      change();
    } catch (...) {
      m_poisoned = true;
      throw;
    }
  }

  mutable std::mutex m_mutex;
  mutable bool m_poisoned = false;
  std::optional<WorkspaceRoot> m_root;
  std::vector<WorkspaceRoot> m_opened_before;  // one per path, the latest approval of it
  WorkspaceHandOff m_hand_off;
};

}  // namespace plumea_lib::workspace
