#pragma once
// The resolved access list: the shell operations the page may call (only from the
// window `main` on the embedded origin) and the global file-system scope patterns.
// Patterns name the per-user folders by variable ($APPCONFIG, $APPDATA, $APPLOCALDATA,
// $APPCACHE, $APPLOG); the scope resolves them at run time.

#include <string>
#include <vector>

namespace plumea::manifest {

struct AccessListData {
  std::string window_label;                      // the one window that is granted anything
  std::vector<std::string> allowed_operations;   // full names, `shell.<group>.<operation>`
  std::vector<std::string> fs_allow_patterns;    // global file-system scope, allow list
  std::vector<std::string> fs_deny_patterns;     // global file-system scope, deny list
};

AccessListData build_access_list();

}  // namespace plumea::manifest
