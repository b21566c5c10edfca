#pragma once
// Desktop notifications: `Notify` of org.freedesktop.Notifications on the D-Bus session
// bus, sent by one sender thread of its own. `post` only queues, so it never waits for
// the bus or the notification service and is safe to call while holding any lock.
// Failures of the send are not reported back; the next notification tries again.
// GIO only: no GTK is needed. `notification_plugin.hpp` installs it in the shell.

#include <memory>
#include <string>
#include <thread>

namespace plumea::shell {

class DbusNotifier {
 public:
  // `app_name` is the application name the notification service shows.
  explicit DbusNotifier(std::string app_name);
  // Stops taking notifications: queued ones are dropped, a send in progress finishes
  // (bounded by the call's time-out), and the sender thread is joined.
  ~DbusNotifier();
  DbusNotifier(const DbusNotifier&) = delete;
  DbusNotifier& operator=(const DbusNotifier&) = delete;

  // Queues one notification with only a summary and a body. Callable from any thread.
  void post(std::string summary, std::string body);

 private:
  struct Queue;
  // The sender thread's loop; it owns a reference to the queue.
  static void run(const std::shared_ptr<Queue>& queue);
  std::shared_ptr<Queue> m_queue;
  std::thread m_sender;
};

}  // namespace plumea::shell
