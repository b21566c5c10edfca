/*
 * Gates a page call by its name, looks up the operation and runs it, turning a refusal, a miss or
 * a thrown exception into an error answer through `respond`, so nothing an operation throws
 * reaches the caller.
 */
#include "shell_ops_router.hpp"

#include <exception>

#include <fmt/format.h>

namespace plumea::shell {

AccessCheck allow_list_check(std::set<std::string, std::less<>> allowed) {
  // The closure owns the set, so the check outlives this call.
  return [allowed = std::move(allowed)](std::string_view name) { return allowed.find(name) != allowed.end(); };
}

void ShellOpsRouter::call(const std::string& name, const Json& args, plumea_lib::AppHandle& app,
                          const Responder& respond) const {
  using plumea_lib::bridge::command_not_allowed;
  using plumea_lib::bridge::command_not_found;
  const bool automation_op = m_automation_ops && name.starts_with("shell.automation.");
  // With no check installed, every name is refused except the automation ones, and those pass only
  // once switched on.
  if (!automation_op && (!m_access || !m_access(name))) {
    respond(tl::unexpected<Json>(command_not_allowed(name)));
    return;
  }
  const ShellOp* op = m_ops.find(name);
  if (!op) {
    respond(tl::unexpected<Json>(command_not_found(name)));
    return;
  }
  try {
    (*op)(args, app, respond);
  } catch (const std::exception& error) {
    respond(tl::unexpected<Json>(fmt::format("Command {} failed: {}", name, error.what())));
  } catch (...) {
    respond(tl::unexpected<Json>(fmt::format("Command {} failed", name)));
  }
}

}  // namespace plumea::shell
