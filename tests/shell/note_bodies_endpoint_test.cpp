/*
 * Checks the two tests a body fetch has to pass: its path must lie in the reserved folder, and the
 * request must come from the app's own page. Admission weighs the asking view, that view's
 * address, the method, the origin and the referrer together, and one wrong value is enough to
 * refuse.
 */
#include "note_bodies_endpoint.hpp"

#include <ostream>

#include <gtest/gtest.h>

namespace plumea::shell {
namespace {

// view_uri, origin and referer may be null, meaning that the view has no address or the request
// lacks that header.
struct FetchCase {
  const char* name;
  bool from_main_view;
  const char* view_uri;
  const char* method;
  const char* origin;
  const char* referer;
  bool admitted;
};

void PrintTo(const FetchCase& c, std::ostream* out) { *out << c.name; }

// A request without an origin can be admitted, so its referrer must then show who asks:
// SameOriginGet passes, while ANoCorsFrame is refused. The origin "null" is the text a browser
// sends for an opaque origin, not an absent header. The lookalike hosts begin with the real one,
// so a bare prefix comparison would admit them.
const FetchCase fetch_cases[] = {
    {"SameOriginGet", true, "plumea://localhost/notes", "GET", nullptr, "plumea://localhost/notes", true},
    {"NamingOurOrigin", true, "plumea://localhost/", "GET", "plumea://localhost", "plumea://localhost/", true},
    {"AnotherView", false, "plumea://localhost/", "GET", nullptr, "plumea://localhost/", false},
    {"MainViewElsewhere", true, "https://example.com/", "GET", nullptr, "plumea://localhost/", false},
    {"MainViewLookalikeHost", true, "plumea://localhost.example.com/", "GET", nullptr, "plumea://localhost/", false},
    {"MainViewWithoutAddress", true, nullptr, "GET", nullptr, "plumea://localhost/", false},
    {"AnotherOrigin", true, "plumea://localhost/", "GET", "https://example.com", "https://example.com/", false},
    {"AnOpaqueOrigin", true, "plumea://localhost/", "GET", "null", "about:srcdoc", false},
    {"ANoCorsFrame", true, "plumea://localhost/", "GET", nullptr, "about:srcdoc", false},
    {"ANoCorsFrameWithoutReferrer", true, "plumea://localhost/", "GET", nullptr, nullptr, false},
    {"ALookalikeReferrer", true, "plumea://localhost/", "GET", nullptr, "plumea://localhost.example.com/", false},
    {"APost", true, "plumea://localhost/", "POST", nullptr, "plumea://localhost/", false},
};

class BodyFetchAdmission : public ::testing::TestWithParam<FetchCase> {};

TEST_P(BodyFetchAdmission, OnlyTheAskingPageTakesItsRead) {
  const auto& c = GetParam();
  EXPECT_EQ(body_fetch_admitted(c.from_main_view, c.view_uri, c.method, c.origin, c.referer), c.admitted);
}

// The case name becomes part of the test name, so it must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Cases, BodyFetchAdmission, ::testing::ValuesIn(fetch_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NoteBodiesPath, OnlyTheReservedFolderIsABodyFetch) {
  // The folder counts only at the start of the path and with its closing slash.
  EXPECT_TRUE(is_note_bodies_path("/.plumea-bodies/00ff"));
  EXPECT_FALSE(is_note_bodies_path("/.plumea-bodies"));
  EXPECT_FALSE(is_note_bodies_path("/assets/.plumea-bodies/00ff"));
  EXPECT_FALSE(is_note_bodies_path("/index.html"));
}

}  // namespace
}  // namespace plumea::shell
