// The print operation's argument object is read before anything is printed: a request without
// text to print or without a path is refused with the operation's own argument texts.
#include <gtest/gtest.h>

#include "print_pdf.hpp"

namespace plumea::shell {
namespace {

using plumea_lib::Json;

// says is a fragment that the error text must contain, so the wording around it can change without
// breaking the case.
struct BadRequest {
  const char* name;
  Json args;
  const char* says;
};

void PrintTo(const BadRequest& request, std::ostream* os) { *os << request.name; }

class PrintRequestRefusal : public ::testing::TestWithParam<BadRequest> {};

TEST_P(PrintRequestRefusal, NamesTheArgument) {
  auto request = read_print_request(GetParam().args);
  // The checks below read the error, which exists only for a refused request, so the test must
  // stop here if the request was accepted.
  ASSERT_FALSE(request) << GetParam().name;
  EXPECT_NE(request.error().find(GetParam().says), std::string::npos) << request.error();
  EXPECT_NE(request.error().find("shell.print.to_pdf"), std::string::npos) << request.error();
}

// An empty html is present and is a string, so it gets its own message instead of the one for a
// missing argument. The array in the last row is refused with a text that names html.
INSTANTIATE_TEST_SUITE_P(
    Requests, PrintRequestRefusal,
    ::testing::Values(BadRequest{"missing html", Json{{"path", "/w/a.pdf"}}, "html"},
                      BadRequest{"html not a text", Json{{"html", 5}, {"path", "/w/a.pdf"}}, "html"},
                      BadRequest{"empty html", Json{{"html", ""}, {"path", "/w/a.pdf"}}, "nothing to print"},
                      BadRequest{"missing path", Json{{"html", "<p>x</p>"}}, "path"},
                      BadRequest{"path not a text", Json{{"html", "<p>x</p>"}, {"path", Json::array()}}, "path"},
                      BadRequest{"not an object", Json::array({"<p>x</p>"}), "html"}),
    [](const auto& info) {
      std::string name = info.param.name;
      // Test names cannot contain spaces, so "empty html" is registered as empty_html.
      for (auto& c : name) {
        if (c == ' ') c = '_';
      }
      return name;
    });

TEST(PrintRequest, KeepsTheTextToPrint) {
  auto request = read_print_request(Json{{"html", "<h1>Plan</h1>"}, {"path", "/w/a.pdf"}});
  // The error is read only if this check fails, because the streamed message is not evaluated
  // otherwise.
  ASSERT_TRUE(request) << request.error();
  EXPECT_EQ(request->html, "<h1>Plan</h1>");
}

}  // namespace
}  // namespace plumea::shell
