/*
 * Opens libcurl at run time and fills a table of function pointers for the client to call through.
 * `load_curl_library` yields either a complete table or an error, closing the handle again when a
 * symbol is missing. `curl_library` keeps one such result in a static and adds the global
 * initialisation, so a failed first attempt is not retried.
 */
#include "curl_library.hpp"

#include <dlfcn.h>

#include <fmt/format.h>

namespace plumea_lib::openai::client {

namespace {

// Resolves one entry point into `slot`; false names the missing symbol in `missing`.
template <class Function>
bool resolve(void* handle, const char* name, Function& slot, std::string& missing) {
  // The pointer type comes from the field in `CurlLibrary`; dlsym checks no signature, so a wrong
  // declaration there would go unnoticed until the call.
  slot = reinterpret_cast<Function>(dlsym(handle, name));
  // Keeps the first absent name only: with curl_multi_poll and curl_url both absent, the error
  // names curl_multi_poll.
  if (slot == nullptr && missing.empty()) missing = name;
  return slot != nullptr;
}

}  // namespace

Result<CurlLibrary> load_curl_library(const char* soname) {
  // RTLD_NOW makes unresolved references fail here instead of at a later call; RTLD_LOCAL keeps
  // these symbols out of the lookup for libraries loaded afterwards.
  void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    return fail(fmt::format("the HTTP library could not be loaded ({})", why ? why : soname));
  }
  CurlLibrary library{};
  std::string missing;
  resolve(handle, "curl_global_init", library.global_init, missing);
  resolve(handle, "curl_easy_init", library.easy_init, missing);
  resolve(handle, "curl_easy_cleanup", library.easy_cleanup, missing);
  resolve(handle, "curl_easy_reset", library.easy_reset, missing);
  resolve(handle, "curl_easy_setopt", library.easy_setopt, missing);
  resolve(handle, "curl_easy_getinfo", library.easy_getinfo, missing);
  resolve(handle, "curl_easy_strerror", library.easy_strerror, missing);
  resolve(handle, "curl_multi_init", library.multi_init, missing);
  resolve(handle, "curl_multi_cleanup", library.multi_cleanup, missing);
  resolve(handle, "curl_multi_add_handle", library.multi_add_handle, missing);
  resolve(handle, "curl_multi_remove_handle", library.multi_remove_handle, missing);
  resolve(handle, "curl_multi_perform", library.multi_perform, missing);
  resolve(handle, "curl_multi_poll", library.multi_poll, missing);
  resolve(handle, "curl_multi_info_read", library.multi_info_read, missing);
  resolve(handle, "curl_slist_append", library.slist_append, missing);
  resolve(handle, "curl_slist_free_all", library.slist_free_all, missing);
  resolve(handle, "curl_url", library.url, missing);
  resolve(handle, "curl_url_cleanup", library.url_cleanup, missing);
  resolve(handle, "curl_url_set", library.url_set, missing);
  resolve(handle, "curl_url_get", library.url_get, missing);
  resolve(handle, "curl_free", library.free_text, missing);
  if (!missing.empty()) {
    dlclose(handle);
    return fail(fmt::format("the HTTP library {} has no {}", soname, missing));
  }
  // The handle is dropped without dlclose, because the returned pointers lead into the loaded
  // library.
  return library;
}

const Result<CurlLibrary>& curl_library() {
  // A function-local static: loaded once, under the compiler's own guard, whichever
  // command thread asks first.
  static const Result<CurlLibrary> library = [] {
    auto loaded = load_curl_library("libcurl.so.4");
    if (loaded && loaded->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      return Result<CurlLibrary>(fail("the HTTP library could not be initialised"));
    }
    return loaded;
  }();
  return library;
}

}  // namespace plumea_lib::openai::client
