#pragma once
// The environment fix-up for packaged runs. Runs first, while the process has only its
// main thread, since changing the environment is not safe once other threads exist.

#include <string_view>

#include "lib/result.hpp"

namespace plumea_lib {

// A packaged run carries GIO modules that do not match the system's; pointing both GIO
// variables at a folder that does not exist keeps them from loading.
inline constexpr std::string_view disabled_gio_modules = "/__plumea_appimage_disabled_gio_modules__";

// With APPIMAGE present (whatever its value, also empty) sets GIO_MODULE_DIR and then
// GIO_EXTRA_MODULES; without it leaves both as inherited.
Result<void> fix_environment_for_packaged_runs();

}  // namespace plumea_lib
