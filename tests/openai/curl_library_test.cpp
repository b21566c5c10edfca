/*
 * Loads libcurl at run time by its library name and checks the resulting table of function
 * pointers. One case loads the system library directly, one uses the copy that curl_library()
 * hands to the program, and a table of bad names checks that a failed load returns an error naming
 * the step that failed.
 */
#include "openai/client/curl_library.hpp"

#include <gtest/gtest.h>

#include <ostream>

namespace plumea_lib::openai::client {
namespace {

TEST(CurlLibrary, TheSystemLibraryResolvesEveryEntryPoint) {
  auto library = load_curl_library("libcurl.so.4");
  ASSERT_TRUE(library) << library.error();
  // Casting to const void* lets one loop check pointers of different function types. An entry
  // point added to the table needs a line here too, or its absence goes unnoticed.
  const void* entries[] = {
      reinterpret_cast<const void*>(library->global_init),       reinterpret_cast<const void*>(library->easy_init),
      reinterpret_cast<const void*>(library->easy_cleanup),      reinterpret_cast<const void*>(library->easy_reset),
      reinterpret_cast<const void*>(library->easy_setopt),       reinterpret_cast<const void*>(library->easy_getinfo),
      reinterpret_cast<const void*>(library->easy_strerror),     reinterpret_cast<const void*>(library->multi_init),
      reinterpret_cast<const void*>(library->multi_cleanup),     reinterpret_cast<const void*>(library->multi_add_handle),
      reinterpret_cast<const void*>(library->multi_remove_handle), reinterpret_cast<const void*>(library->multi_perform),
      reinterpret_cast<const void*>(library->multi_poll),        reinterpret_cast<const void*>(library->multi_info_read),
      reinterpret_cast<const void*>(library->slist_append),      reinterpret_cast<const void*>(library->slist_free_all),
      reinterpret_cast<const void*>(library->url),               reinterpret_cast<const void*>(library->url_cleanup),
      reinterpret_cast<const void*>(library->url_set),           reinterpret_cast<const void*>(library->url_get),
      reinterpret_cast<const void*>(library->free_text),
  };
  for (const void* entry : entries) EXPECT_NE(entry, nullptr);
  // A call through a pointer shows that it leads to the right function, which a null check cannot.
  EXPECT_STREQ(library->easy_strerror(CURLE_OK), "No error");
}

TEST(CurlLibrary, TheProgramsCopyIsLoadedOnceAndWorks) {
  const auto& first = curl_library();
  ASSERT_TRUE(first) << first.error();
  // The same address twice means both calls refer to one stored result, not to a second load.
  EXPECT_EQ(&first, &curl_library());
  CURL* easy = first->easy_init();
  ASSERT_NE(easy, nullptr);
  // Setting the URL starts no transfer, so nothing has to listen on port 9.
  EXPECT_EQ(first->easy_setopt(easy, CURLOPT_URL, "http://127.0.0.1:9/"), CURLE_OK);
  first->easy_cleanup(easy);
}

struct Unloadable {
  const char* soname;
  const char* says;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Unloadable; without it a failure prints the raw bytes of the struct.
void PrintTo(const Unloadable& unloadable, std::ostream* out) { *out << unloadable.soname; }

class CurlLibraryRefusal : public testing::TestWithParam<Unloadable> {};

TEST_P(CurlLibraryRefusal, SaysWhichStepFailed) {
  auto library = load_curl_library(GetParam().soname);
  ASSERT_FALSE(library);
  // Looks for a part of the message, because the reason given by the loader may differ between
  // systems.
  EXPECT_NE(library.error().find(GetParam().says), std::string::npos) << library.error();
}

INSTANTIATE_TEST_SUITE_P(
    Table, CurlLibraryRefusal,
    testing::Values(Unloadable{"libplumea-no-such-library.so.1", "the HTTP library could not be loaded"},
                    // A library that loads but is not libcurl: the first entry point it lacks is named.
                    Unloadable{"libsodium.so.23", "the HTTP library libsodium.so.23 has no curl_global_init"}));

}  // namespace
}  // namespace plumea_lib::openai::client
