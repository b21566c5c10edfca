/*
 * Checks three decisions that depend on an address: whether it belongs to the embedded origin,
 * whether a caller may make calls, and what happens to a navigation. A caller needs both the label
 * main and an embedded address. A navigation is allowed, refused or opened externally, depending
 * on its address and on whether it came from a link.
 */
#include "origin.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "bridge.hpp"
#include "web_view.hpp"

namespace plumea::shell {
namespace {

struct AddressCase {
  const char* uri;
  bool embedded;
};

TEST(Origin, OnlyTheExactSchemeAndHostCount) {
  // Scheme and host must match as a whole, so a longer host, user info or a port is refused, and
  // so is the right address inside another one's path. What follows the host does not matter, and
  // the final slash may be absent.
  const std::vector<AddressCase> cases = {
      {"plumea://localhost/", true},
      {"plumea://localhost", true},
      {"plumea://localhost/note/abc?x=1#y", true},
      {"plumea://localhost.evil.example/", false},
      {"plumea://localhostx/", false},
      {"plumea://evil.example/plumea://localhost/", false},
      {"plumea://user@localhost/", false},
      {"plumea://localhost:8080/", false},
      {"https://localhost/", false},
      {"plumeax://localhost/", false},
      {"http://plumea.localhost/", false},
      {"about:blank", false},
      {"", false},
      {"not a uri", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(is_embedded_address(c.uri), c.embedded);
  }
}

TEST(Origin, CallsAreTakenOnlyFromMainOnTheEmbeddedOrigin) {
  EXPECT_TRUE(caller_allowed("main", "plumea://localhost/todos"));
  EXPECT_FALSE(caller_allowed("main", "https://example.com/"));
  EXPECT_FALSE(caller_allowed("main", "plumea://localhost.example/"));
  // A view without an address is refused even when its label is right.
  EXPECT_FALSE(caller_allowed("main", nullptr));
  EXPECT_FALSE(caller_allowed("other", "plumea://localhost/"));
}

TEST(Navigation, StaysOnTheOriginAndHandsOffOnlyWebAndMailLinks) {
  struct Case {
    const char* uri;
    bool link;
    NavigationVerdict verdict;
  };
  const std::vector<Case> cases = {
      {"plumea://localhost/todos", false, NavigationVerdict::allow},
      {"about:blank", false, NavigationVerdict::allow},
      {"blob:plumea://localhost/3f2a", false, NavigationVerdict::allow},
      {"blob:https://example.com/3f2a", true, NavigationVerdict::refuse},
      {"https://example.com/", true, NavigationVerdict::open_externally},
      {"http://example.com/a", true, NavigationVerdict::open_externally},
      {"mailto:someone@example.com", true, NavigationVerdict::open_externally},
      {"https://example.com/", false, NavigationVerdict::refuse},
      {"file:///etc/passwd", true, NavigationVerdict::refuse},
      {"javascript:alert(1)", true, NavigationVerdict::refuse},
      {"plumea://elsewhere/", true, NavigationVerdict::refuse},
      {"ftp://example.com/", true, NavigationVerdict::refuse},
      {"https:///nohost", true, NavigationVerdict::refuse},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(judge_navigation(c.uri, c.link), c.verdict);
  }
  EXPECT_EQ(judge_navigation(nullptr, true), NavigationVerdict::refuse);
}

}  // namespace
}  // namespace plumea::shell
