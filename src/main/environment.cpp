/*
 * Overrides two GIO variables when APPIMAGE is in the environment, and stops at the first one that
 * cannot be set.
 */
#include "environment.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fmt/format.h>

namespace plumea_lib {

Result<void> fix_environment_for_packaged_runs() {
  if (std::getenv("APPIMAGE") == nullptr) return {};
  const std::string value(disabled_gio_modules);
  for (const char* name : {"GIO_MODULE_DIR", "GIO_EXTRA_MODULES"}) {
    if (setenv(name, value.c_str(), 1) != 0) {
      // Copied at once, since building the message may overwrite errno.
      const int error = errno;
      return fail(fmt::format("cannot set the environment variable {} to {}: {} (os error {})", name, value,
                              std::strerror(error), error));
    }
  }
  return {};
}

}  // namespace plumea_lib
