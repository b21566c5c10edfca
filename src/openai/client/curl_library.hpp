#pragma once
// libcurl, loaded the first time the AI commands need it rather than when the program
// starts. Linking it outright made the dynamic loader resolve libcurl and its TLS, LDAP,
// SSH and RTMP libraries before `main` on every start, about 40 ms before the window
// could begin, for a client most sessions never use.

#include <curl/curl.h>

#include "lib/result.hpp"

namespace plumea_lib::openai::client {

// The libcurl entry points the client uses, resolved from one loaded copy of the library.
struct CurlLibrary {
  CURLcode (*global_init)(long flags);
  CURL* (*easy_init)();
  void (*easy_cleanup)(CURL* easy);
  void (*easy_reset)(CURL* easy);
  CURLcode (*easy_setopt)(CURL* easy, CURLoption option, ...);
  CURLcode (*easy_getinfo)(CURL* easy, CURLINFO info, ...);
  const char* (*easy_strerror)(CURLcode code);
  CURLM* (*multi_init)();
  CURLMcode (*multi_cleanup)(CURLM* multi);
  CURLMcode (*multi_add_handle)(CURLM* multi, CURL* easy);
  CURLMcode (*multi_remove_handle)(CURLM* multi, CURL* easy);
  CURLMcode (*multi_perform)(CURLM* multi, int* running);
  CURLMcode (*multi_poll)(CURLM* multi, struct curl_waitfd* extra, unsigned int count, int timeout_ms, int* ready);
  CURLMsg* (*multi_info_read)(CURLM* multi, int* pending);
  curl_slist* (*slist_append)(curl_slist* list, const char* text);
  void (*slist_free_all)(curl_slist* list);
  CURLU* (*url)();
  void (*url_cleanup)(CURLU* url);
  CURLUcode (*url_set)(CURLU* url, CURLUPart part, const char* text, unsigned int flags);
  CURLUcode (*url_get)(const CURLU* url, CURLUPart part, char** text, unsigned int flags);
  void (*free_text)(void* text);
};

// Loads `soname` and resolves every entry point, or says which step failed. The library
// stays loaded for the rest of the run.
Result<CurlLibrary> load_curl_library(const char* soname);

// The program's one copy of libcurl (libcurl.so.4), loaded and globally initialised on
// first use from any thread; a failure is kept and given to every later caller.
const Result<CurlLibrary>& curl_library();

}  // namespace plumea_lib::openai::client
