#pragma once
// The shell's own operations that the page calls through `invoke` under names
// `shell.<group>.<operation>` (file system, path, dialogs, app info). The router checks
// the caller and the access list first; an allowed name without an entry here answers
// "Command {} not found".

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "lib/app_handle.hpp"
#include "lib/bridge/command_table.hpp"

namespace plumea::shell {

using plumea_lib::Json;
using plumea_lib::bridge::Outcome;
using plumea_lib::bridge::Responder;

// An operation gets its one argument object and answers exactly once through `respond`,
// from any thread. It is called on the main thread and decides itself whether to answer
// at once or to hand the work to `spawn` (file operations on large files, dialogs).
using ShellOp = std::function<void(const Json& args, plumea_lib::AppHandle& app, Responder respond)>;

class ShellOps {
 public:
  void add(std::string name, ShellOp op) { m_ops.insert_or_assign(std::move(name), std::move(op)); }
  const ShellOp* find(std::string_view name) const {
    auto it = m_ops.find(name);
    return it == m_ops.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, ShellOp, std::less<>> m_ops;
};

}  // namespace plumea::shell
