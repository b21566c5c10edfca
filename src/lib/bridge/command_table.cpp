/*
 * Maps command names to handlers and turns a call into an answer. A lookup finds the entry, the
 * entry's mode decides where the handler runs, and its value or error goes to the responder. A
 * call either finishes inside dispatch or becomes a task that carries its own name, payload and
 * responder.
 */
#include "command_table.hpp"

#include <exception>
#include <fmt/format.h>

namespace plumea_lib::bridge {

std::string command_not_found(std::string_view name) { return fmt::format("Command {} not found", name); }

std::string command_not_allowed(std::string_view name) {
  return fmt::format("Command {} not allowed by ACL", name);
}

void CommandTable::add(std::string name, RunMode mode, Handler handler) {
  // Adding a name again replaces both its mode and its handler, so the last registration wins.
  m_entries.insert_or_assign(std::move(name), Entry{mode, std::move(handler)});
}

bool CommandTable::contains(std::string_view name) const { return m_entries.find(name) != m_entries.end(); }

namespace {

// Exceptions never leave a handler: they become an error reply.
Outcome run_guarded(const Handler& handler, const Args& args) {
  try {
    return handler(args);
  } catch (const std::exception& error) {
    return tl::unexpected<Json>(fmt::format("Command {} failed: {}", args.command(), error.what()));
  } catch (...) {
    return tl::unexpected<Json>(fmt::format("Command {} failed", args.command()));
  }
}

}  // namespace

bool CommandTable::dispatch(const std::string& name, Payload payload, AppHandle* app, const Spawner& spawn,
                            Responder respond, const Spawner& spawn_exchange, const Spawner& spawn_ordered) const {
  auto it = m_entries.find(name);
  // Nothing has run and respond is untouched at this point, so the caller still owes the answer.
  if (it == m_entries.end()) return false;
  const Entry& entry = it->second;
  if (entry.mode == RunMode::sync || (entry.mode == RunMode::ordered && !spawn_ordered)) {
    respond(run_guarded(entry.handler, Args(name, std::move(payload), app)));
    return true;
  }
  // The table outlives every task: it lives from start-up to exit.
  const Spawner& runner = entry.mode == RunMode::exchange && spawn_exchange ? spawn_exchange
                          : entry.mode == RunMode::ordered                  ? spawn_ordered
                                                                            : spawn;
  // The entry is captured by reference, so the same name must not be registered again while tasks
  // are pending. The payload and responder are owned by the task, and since the payload is moved
  // out, a task is good for one run.
  runner([&entry, name, payload = std::move(payload), app, respond = std::move(respond)]() mutable {
    respond(run_guarded(entry.handler, Args(name, std::move(payload), app)));
  });
  return true;
}

}  // namespace plumea_lib::bridge
