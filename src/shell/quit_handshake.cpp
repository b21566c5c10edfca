/*
 * Holds back the program's end with a single GLib timer: a set m_finish means a quit is waiting,
 * and complete() is where both the answer and the time-out run it.
 */
#include "quit_handshake.hpp"

namespace plumea::shell {

QuitHandshake::~QuitHandshake() { disarm(); }

void QuitHandshake::begin(QuitWait wait, const std::function<void()>& ask_page, std::function<void()> finish) {
  if (m_finish) return;
  m_finish = std::move(finish);
  m_for_writing = wait.for_writing;
  m_extended = false;
  // Armed before the page is asked, so an answer given from within ask_page() finds the timer and
  // stops it.
  arm(wait.for_answer);
  if (ask_page) ask_page();
}

void QuitHandshake::page_writing() {
  if (!m_finish || m_extended) return;
  m_extended = true;
  arm(m_for_writing);
}

void QuitHandshake::page_ready() { complete(); }

void QuitHandshake::cancel() {
  disarm();
  m_finish = nullptr;
  m_extended = false;
}

void QuitHandshake::arm(std::chrono::milliseconds limit) {
  disarm();
  m_timeout = g_timeout_add(static_cast<guint>(limit.count()), &QuitHandshake::on_timeout, this);
}

void QuitHandshake::disarm() {
  if (m_timeout == 0) return;
  g_source_remove(m_timeout);
  m_timeout = 0;
}

gboolean QuitHandshake::on_timeout(gpointer self) {
  auto* handshake = static_cast<QuitHandshake*>(self);
  handshake->m_timeout = 0;  // the source ends with this call
  handshake->complete();
  return G_SOURCE_REMOVE;
}

void QuitHandshake::complete() {
  if (!m_finish) return;
  disarm();
  // Taken out and cleared before the call, so a `finish` that calls back into this object finds no
  // quit waiting and cannot run twice.
  auto finish = std::move(m_finish);
  m_finish = nullptr;
  try {
    finish();
  } catch (...) {
    // Nothing may unwind into GLib.
  }
}

}  // namespace plumea::shell
