#pragma once
// Quitting from the tray first gives the page a chance to write what it still holds (an
// autosave that waits for its pause): the shell tells the page, and the program ends when the
// page answers or when the wait is over, whichever comes first. Main thread only.

#include <glib.h>

#include <chrono>
#include <functional>

namespace plumea::shell {

class QuitHandshake {
 public:
  QuitHandshake() = default;
  ~QuitHandshake();
  QuitHandshake(const QuitHandshake&) = delete;
  QuitHandshake& operator=(const QuitHandshake&) = delete;

  // Asks the page (`ask_page`) and arms the wait; `finish` runs once, at the answer or the time-out.
  // A second request while one waits changes nothing.
  void begin(std::chrono::milliseconds limit, const std::function<void()>& ask_page, std::function<void()> finish);
  // The page's answer; ignored when no quit waits.
  void page_ready();
  bool waiting() const { return static_cast<bool>(m_finish); }

 private:
  static gboolean on_timeout(gpointer self);
  void complete();

  std::function<void()> m_finish;
  guint m_timeout = 0;
};

}  // namespace plumea::shell
