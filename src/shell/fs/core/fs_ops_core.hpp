#pragma once
// The page's file and path operations (shell.fs.*, shell.path.join) without GTK: each
// reads its argument object, judges every path, asks the scope, and answers with the
// reply or a plain error text. Blocking; the shell decides which thread runs them.

#include <string_view>

#include "lib/app_handle.hpp"
#include "lib/bridge/command_table.hpp"
#include "shell/scope/fs_scope.hpp"

namespace plumea::shell {

// The names of the operations implemented here, in the form "shell.fs.read_dir".
const std::vector<std::string>& fs_operation_names();

// Whether the file at `args["path"]` (relative to an optional `baseDir`) may be written, judged
// as shell.fs.write_file judges it; `name` is the calling operation, for the refusal texts.
plumea_lib::Result<void> check_writable_path(std::string_view name, const plumea_lib::Json& args,
                                             const FsScope& scope, const plumea_lib::AppHandle& app);

// Writes `bytes` to the file at `args["path"]` exactly as shell.fs.write_file would, with the
// same checks made again at the moment of writing.
plumea_lib::bridge::Outcome write_scoped_file(std::string_view name, const plumea_lib::Json& args,
                                              std::string_view bytes, const FsScope& scope,
                                              const plumea_lib::AppHandle& app);

// Runs one operation. `name` must be one of `fs_operation_names()`.
plumea_lib::bridge::Outcome run_fs_operation(std::string_view name, const plumea_lib::Json& args,
                                             const FsScope& scope, const plumea_lib::AppHandle& app);

}  // namespace plumea::shell
