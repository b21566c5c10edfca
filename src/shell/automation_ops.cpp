/*
 * Lets a test drive channels and events from the native side. Both handlers check the shape of
 * their arguments first and answer a mismatch with an error; channel_echo then works on a spawned
 * thread, while emit finishes within the call.
 */
#include "automation_ops.hpp"

#include "threading.hpp"

namespace plumea::shell {

namespace {

tl::unexpected<Json> refusal(const char* text) { return tl::unexpected<Json>(std::string(text)); }

void channel_echo(const Json& args, plumea_lib::AppHandle& app, Responder respond) {
  if (!args.is_object() || !args.contains("channel") || !args["channel"].is_string() ||
      !args.contains("messages") || !args["messages"].is_array()) {
    respond(refusal("channel_echo needs a channel reference and an array of messages"));
    return;
  }
  auto channel = app.open_channel(args["channel"].get<std::string>());
  if (!channel) {
    respond(tl::unexpected<Json>(channel.error()));
    return;
  }
  // The messages are copied because args is only a reference, and the worker may still be sending
  // after this function has returned. The reply follows the last send.
  spawn([channel = std::move(*channel), messages = args["messages"], respond = std::move(respond)] {
    for (const auto& message : messages) channel->send(message);
    respond(Json(messages.size()));
  });
}

void emit(const Json& args, plumea_lib::AppHandle& app, Responder respond) {
  if (!args.is_object() || !args.contains("event") || !args["event"].is_string()) {
    respond(refusal("emit needs an event name"));
    return;
  }
  // A missing payload is emitted as null.
  app.emit(args["event"].get<std::string>(), args.value("payload", Json()));
  respond(Json());
}

}  // namespace

void register_automation_ops(ShellOps& ops) {
  ops.add("shell.automation.channel_echo", &channel_echo);
  ops.add("shell.automation.emit", &emit);
}

}  // namespace plumea::shell
