#pragma once
// Routes the page's `shell.<group>.<operation>` calls: the access list decides first,
// then the registered operation runs; an allowed name without an operation answers
// "Command {} not found". The caller has already checked the window and the origin.

#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "shell_ops.hpp"

namespace plumea::shell {

inline constexpr std::string_view shell_op_prefix = "shell.";

// Whether the access list allows this full operation name for the window `main` on the
// embedded origin.
using AccessCheck = std::function<bool(std::string_view name)>;

// The access check of a plain list of allowed names.
AccessCheck allow_list_check(std::set<std::string, std::less<>> allowed);

class ShellOpsRouter {
 public:
  ShellOpsRouter(AccessCheck access, const ShellOps& ops) : m_access(std::move(access)), m_ops(ops) {}

  // The file-system scope module installs the manifest's resolved access list here.
  void set_access_check(AccessCheck access) { m_access = std::move(access); }

  // Under automation only: the `shell.automation.*` test operations pass as well.
  void allow_automation_ops() { m_automation_ops = true; }

  // Answers exactly once through `respond`.
  void call(const std::string& name, const Json& args, plumea_lib::AppHandle& app, const Responder& respond) const;

 private:
  AccessCheck m_access;
  const ShellOps& m_ops;
  bool m_automation_ops = false;
};

}  // namespace plumea::shell
