#include "access_list.hpp"

namespace plumea::manifest {

AccessListData build_access_list() {
  AccessListData list;
  list.window_label = "main";
  list.allowed_operations = {
      "shell.app.get_name",     "shell.app.get_version",  "shell.app.get_identifier",
      "shell.path.join",        "shell.fs.exists",        "shell.fs.mkdir",
      "shell.fs.read_text_file", "shell.fs.read_file",    "shell.fs.write_text_file",
      "shell.fs.write_file",    "shell.fs.read_dir",      "shell.fs.remove",
      "shell.fs.rename",        "shell.dialog.open",
  };
  for (const char* folder : {"$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPCACHE", "$APPLOG"}) {
    list.fs_allow_patterns.emplace_back(folder);
    list.fs_allow_patterns.emplace_back(std::string(folder) + "/**");
  }
  return list;
}

}  // namespace plumea::manifest
