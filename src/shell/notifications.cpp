#include "notifications.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include <gio/gio.h>

namespace plumea::shell {

namespace {

// A service that does not answer must not hold up the notifications after it for long.
constexpr int call_timeout_ms = 10'000;

struct Notification {
  std::string summary;
  std::string body;
};

// A private connection of the sender thread: unlike the shared session connection, it
// does not end the process when the bus goes away.
GDBusConnection* connect_session_bus() {
  g_autoptr(GError) error = nullptr;
  g_autofree gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (address == nullptr) return nullptr;
  return g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
}

void send_notify(GDBusConnection* connection, const std::string& app_name, const Notification& notification) {
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  GVariant* parameters =
      g_variant_new("(susssasa{sv}i)", app_name.c_str(), 0u, "", notification.summary.c_str(),
                    notification.body.c_str(), &actions, &hints, -1);
  g_autoptr(GError) error = nullptr;
  g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
      connection, "org.freedesktop.Notifications", "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
      "Notify", parameters, G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, call_timeout_ms, nullptr, &error);
  // No reply to hand back: a failed send is dropped, as the sender promises.
}

}  // namespace

struct DbusNotifier::Queue {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Notification> pending;
  bool closed = false;
  std::string app_name;
};

DbusNotifier::DbusNotifier(std::string app_name) : m_queue(std::make_shared<Queue>()) {
  m_queue->app_name = std::move(app_name);
  try {
    m_sender = std::thread([queue = m_queue] { run(queue); });
  } catch (const std::system_error&) {
    m_queue->closed = true;  // no sender: notifications are dropped, nothing else fails
  }
}

DbusNotifier::~DbusNotifier() {
  {
    std::lock_guard lock(m_queue->mutex);
    m_queue->closed = true;
    m_queue->pending.clear();
  }
  m_queue->wake.notify_all();
  if (m_sender.joinable()) m_sender.join();
}

void DbusNotifier::post(std::string summary, std::string body) {
  {
    std::lock_guard lock(m_queue->mutex);
    if (m_queue->closed) return;
    m_queue->pending.push_back({std::move(summary), std::move(body)});
  }
  m_queue->wake.notify_one();
}

void DbusNotifier::run(const std::shared_ptr<Queue>& queue) {
  GDBusConnection* connection = nullptr;
  while (true) {
    Notification next;
    {
      std::unique_lock lock(queue->mutex);
      queue->wake.wait(lock, [&] { return queue->closed || !queue->pending.empty(); });
      if (queue->closed) break;
      next = std::move(queue->pending.front());
      queue->pending.pop_front();
    }
    // Connect on demand, and again after the bus went away.
    if (connection != nullptr && g_dbus_connection_is_closed(connection)) g_clear_object(&connection);
    if (connection == nullptr) connection = connect_session_bus();
    if (connection != nullptr) send_notify(connection, queue->app_name, next);
  }
  g_clear_object(&connection);
}

}  // namespace plumea::shell
