/*
 * Registers three operations that reply with the product name, version and identifier, each copied
 * from the settings at registration, so later changes to the settings do not reach the replies.
 */
#include "app_ops.hpp"

namespace plumea::shell {

namespace {

ShellOp constant_text(std::string value) {
  return [value = std::move(value)](const Json&, plumea_lib::AppHandle&, Responder respond) { respond(Json(value)); };
}

}  // namespace

void register_app_ops(ShellOps& ops, const manifest::ShellSettings& settings) {
  ops.add("shell.app.get_name", constant_text(settings.product_name));
  ops.add("shell.app.get_version", constant_text(settings.version));
  ops.add("shell.app.get_identifier", constant_text(settings.identifier));
}

}  // namespace plumea::shell
