#include "quit_handshake.hpp"

namespace plumea::shell {

QuitHandshake::~QuitHandshake() {
  if (m_timeout != 0) g_source_remove(m_timeout);
}

void QuitHandshake::begin(std::chrono::milliseconds limit, const std::function<void()>& ask_page,
                          std::function<void()> finish) {
  if (m_finish) return;
  m_finish = std::move(finish);
  m_timeout = g_timeout_add(static_cast<guint>(limit.count()), &QuitHandshake::on_timeout, this);
  if (ask_page) ask_page();
}

void QuitHandshake::page_ready() { complete(); }

gboolean QuitHandshake::on_timeout(gpointer self) {
  auto* handshake = static_cast<QuitHandshake*>(self);
  handshake->m_timeout = 0;  // the source ends with this call
  handshake->complete();
  return G_SOURCE_REMOVE;
}

void QuitHandshake::complete() {
  if (!m_finish) return;
  if (m_timeout != 0) {
    g_source_remove(m_timeout);
    m_timeout = 0;
  }
  auto finish = std::move(m_finish);
  m_finish = nullptr;
  try {
    finish();
  } catch (...) {
    // Nothing may unwind into GLib.
  }
}

}  // namespace plumea::shell
