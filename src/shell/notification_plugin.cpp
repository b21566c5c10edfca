/*
 * Adapts DbusNotifier to the NotificationSender interface and gives it to the shell under the
 * configured product name.
 */
#include "notification_plugin.hpp"

#include <memory>

#include "notifications.hpp"

namespace plumea::shell {

namespace {

class DbusNotificationSender final : public NotificationSender {
 public:
  explicit DbusNotificationSender(std::string app_name) : m_notifier(std::move(app_name)) {}
  void notify(std::string summary, std::string body) override { m_notifier.post(std::move(summary), std::move(body)); }

 private:
  DbusNotifier m_notifier;
};

}  // namespace

// Succeeds even if the sender thread cannot start; DbusNotifier then closes its queue and drops
// what is posted.
plumea_lib::Result<void> install_notification_plugin(ShellApp& app) {
  app.set_notification_sender(std::make_shared<DbusNotificationSender>(app.context().settings.product_name));
  return {};
}

}  // namespace plumea::shell
