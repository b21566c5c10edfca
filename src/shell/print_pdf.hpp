#pragma once
// shell.print.to_pdf: the page's HTML printed into a PDF file. The HTML is drawn by an offscreen
// web view of its own (JavaScript off, nothing loaded but the given text) and printed to a
// private temporary file in the cache folder, whose bytes are then written where the page
// asked, through the same file scope as shell.fs.write_file. Main thread; never blocks it.

#include <memory>
#include <string>
#include <string_view>

#include "lib/result.hpp"
#include "shell/scope/fs_scope.hpp"
#include "shell_ops.hpp"

namespace plumea::shell {

inline constexpr std::string_view print_to_pdf_op = "shell.print.to_pdf";

struct PrintRequest {
  std::string html;
};

// The operation's argument object read and checked: `html` (not empty) and `path` are texts;
// the path itself is judged by the scope before anything is printed.
plumea_lib::Result<PrintRequest> read_print_request(const plumea_lib::Json& args);

// Registers shell.print.to_pdf, writing through `scope`.
void register_print_ops(ShellOps& ops, std::shared_ptr<FsScope> scope);

}  // namespace plumea::shell
