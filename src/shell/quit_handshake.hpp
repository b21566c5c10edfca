#pragma once
// Quitting from the tray first gives the page a chance to write what it still holds (an
// autosave that waits for its pause): the shell tells the page, and the program ends when the
// page answers or when the wait is over, whichever comes first. A page that says it is writing
// gets the longer wait once: a slow disk must not cut a note short, while a page that says
// nothing at all (a hung web process) still lets the program end soon. Main thread only.

#include <glib.h>

#include <chrono>
#include <functional>

namespace plumea::shell {

struct QuitWait {
  std::chrono::milliseconds for_answer;   // from the request, while the page says nothing
  std::chrono::milliseconds for_writing;  // from the page's word that it is writing
};

class QuitHandshake {
 public:
  QuitHandshake() = default;
  ~QuitHandshake();
  QuitHandshake(const QuitHandshake&) = delete;
  QuitHandshake& operator=(const QuitHandshake&) = delete;

  // Asks the page (`ask_page`) and arms the wait; `finish` runs once, at the answer or the time-out.
  // A second request while one waits changes nothing.
  void begin(QuitWait wait, const std::function<void()>& ask_page, std::function<void()> finish);
  // The page is writing: the wait starts again at `for_writing`, the first time only.
  void page_writing();
  // The page's answer; ignored when no quit waits.
  void page_ready();
  // The page keeps the program open (it holds text it could not write anywhere): the wait ends
  // without `finish`, so the next request begins afresh. Ignored when no quit waits.
  void cancel();
  bool waiting() const { return static_cast<bool>(m_finish); }

 private:
  static gboolean on_timeout(gpointer self);
  void arm(std::chrono::milliseconds limit);
  void disarm();
  void complete();

  std::function<void()> m_finish;
  std::chrono::milliseconds m_for_writing{0};
  bool m_extended = false;
  guint m_timeout = 0;
};

}  // namespace plumea::shell
