/*
 * Keeps the approved root, the roots approved before it and the hand-off callbacks behind one
 * mutex. Readers get copies, so they can go on working after the lock is released.
 */
#include "state.hpp"

namespace plumea_lib::workspace {

void ApprovedWorkspace::set(WorkspaceRoot root) {
  locked([&] {
    if (m_root) {
      // Drops an older entry for the same path first, so the list holds one per path and
      // `opened_before` finds the latest approval.
      std::erase_if(m_opened_before, [&](const WorkspaceRoot& earlier) { return earlier.path == m_root->path; });
      m_opened_before.push_back(std::move(*m_root));
    }
    m_root = std::move(root);
  });
}

std::optional<WorkspaceRoot> ApprovedWorkspace::opened_before(const std::filesystem::path& canonical) const {
  std::lock_guard lock(m_mutex);
  if (m_poisoned) return std::nullopt;
  for (const auto& earlier : m_opened_before) {
    if (earlier.path == canonical) return earlier;
  }
  return std::nullopt;
}

void ApprovedWorkspace::clear() {
  locked([&] { m_root.reset(); });
}

Result<WorkspaceRoot> ApprovedWorkspace::require() const {
  std::lock_guard lock(m_mutex);
  if (m_poisoned) return fail(poisoned_message);
  if (!m_root) return fail(no_workspace_message);
  return *m_root;
}

void ApprovedWorkspace::set_hand_off(WorkspaceHandOff hand_off) {
  std::lock_guard lock(m_mutex);
  m_hand_off = std::move(hand_off);
}

WorkspaceHandOff ApprovedWorkspace::hand_off() const {
  std::lock_guard lock(m_mutex);
  // Copied out so that the callbacks can be called without holding the lock.
  return m_hand_off;
}

}  // namespace plumea_lib::workspace
