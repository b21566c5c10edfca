#pragma once
// The program's own named commands: one table from command name to handler.
// The shell hands every call that passed its origin check to `dispatch`.

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "../app_handle.hpp"
#include "args.hpp"

namespace plumea_lib::bridge {

// Sync commands run on the main thread before `dispatch` returns; async ones on the
// worker pool of file work; exchanges (which wait on the network, for minutes) on a
// pool of their own, so they never hold up file work. Ordered ones run off the main
// thread one at a time, in the order they arrived: a later call never overtakes an
// earlier one, as calls that each replace the state before them need.
enum class RunMode { sync, async, exchange, ordered };

// A command's answer: the reply value, or the error value (a plain string, or an
// OpenAiError object for the asynchronous AI commands).
using Outcome = tl::expected<Json, Json>;

// Handlers read their own arguments from `args` (refusals become the error) and must
// not throw; `dispatch` still catches at the edge so nothing crosses into C callbacks.
using Handler = std::function<Outcome(const Args& args)>;

// Takes exactly one answer. May be called from any thread.
using Responder = std::function<void(Outcome)>;

// Runs a task on the worker pool.
using Spawner = std::function<void(std::function<void()>)>;

class CommandTable {
 public:
  void add(std::string name, RunMode mode, Handler handler);
  bool contains(std::string_view name) const;

  // Returns false when the name is not in the table (the caller answers "not found").
  // Otherwise the call is answered exactly once through `respond`.
  // `spawn_exchange` runs the exchanges; without it they go through `spawn` too.
  // `spawn_ordered` must run its tasks one at a time in the order given; without it the
  // ordered commands run as sync ones do.
  bool dispatch(const std::string& name, Payload payload, AppHandle* app, const Spawner& spawn,
                Responder respond, const Spawner& spawn_exchange = {}, const Spawner& spawn_ordered = {}) const;

 private:
  struct Entry {
    RunMode mode;
    Handler handler;
  };
  std::map<std::string, Entry, std::less<>> m_entries;
};

std::string command_not_found(std::string_view name);   // "Command {} not found"
std::string command_not_allowed(std::string_view name); // "Command {} not allowed by ACL"

}  // namespace plumea_lib::bridge
