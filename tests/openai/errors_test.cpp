/*
 * Checks how a failed call becomes an OpenAiError. A table feeds status and body pairs to
 * from_response and compares kind and text; further cases check the JSON form of an error and the
 * messages network_error builds when no usable answer came. The network case also changes the base
 * URL variable, since the host in the message follows it.
 */
#include <gtest/gtest.h>

#include "openai/client/http.hpp"
#include "openai/errors.hpp"

namespace {

using namespace plumea_lib::openai;
using Kind = OpenAiErrorKind;

// One answer of the service and the error it must turn into. The name also serves as the test's
// name, so it must be unique and made of letters, digits and underscores.
struct Case {
  const char* name;
  std::uint16_t status;
  const char* body;
  Kind kind;
  std::string message;
};
// Prints the short name in failure output in place of the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }


// Fixed texts for answers that bring no usable message of their own. The number in this one is the
// status, so 302 gives the same sentence with (302).
const std::string PROVIDER_500 = "OpenAI returned a server error (500). Try again shortly.";
const std::string AUTH = "OpenAI rejected the saved API key. Replace it in Settings, under AI & Data.";

class FromResponse : public testing::TestWithParam<Case> {};

TEST_P(FromResponse, ClassifiesKindAndMessage) {
  const auto& c = GetParam();
  const auto error = from_response(c.status, std::string("req_1"), c.body);
  // Compares names, not enum values, so a failure prints readable words.
  EXPECT_EQ(kind_name(error.kind), kind_name(c.kind));
  EXPECT_EQ(error.message, c.message);
  EXPECT_EQ(error.status, c.status);
  // The request id passes through unchanged whatever the body holds, even when it is empty or not
  // JSON.
  EXPECT_EQ(error.request_id, "req_1");
}

// Kind and message are decided separately. A string code or type is judged before the status: 429
// with insufficient_quota is billing, while 429 with slow_down falls back to rate_limit. Type
// counts only when code is not a string: code 7 lets billing_hard_limit decide, but "nope" hides
// insufficient_quota and leaves 400 as request. Verification is tested before billing, since
// billing_verification contains both words. A non-empty service message replaces the fixed text,
// even one of three spaces, but only if the whole body parses as JSON; trailing text discards it.
INSTANTIATE_TEST_SUITE_P(
    Table, FromResponse,
    testing::Values(
        Case{"empty_500", 500, "", Kind::provider, PROVIDER_500},
        Case{"html_400", 400, "<html>bad</html>", Kind::request, "OpenAI returned an unexpected response (400)."},
        Case{"service_message_wins", 401, R"({"error":{"message":"Bad key sk-...","code":"invalid_api_key"}})",
             Kind::authentication, "Bad key sk-..."},
        Case{"quota_beats_status", 429, R"({"error":{"code":"insufficient_quota"}})", Kind::billing,
             "This OpenAI project is out of credit. Check billing in the OpenAI console."},
        Case{"plain_429", 429, R"({"error":{"code":"slow_down"}})", Kind::rate_limit,
             "OpenAI is rate limiting this project. Wait a moment and try again."},
        Case{"capital_code", 403, R"({"error":{"code":"MODEL_NOT_FOUND"}})", Kind::model,
             "OpenAI does not recognize that model for this project. Choose a different model in Settings."},
        Case{"numeric_code_uses_type", 400, R"({"error":{"code":7,"type":"billing_hard_limit"}})", Kind::billing,
             "This OpenAI project is out of credit. Check billing in the OpenAI console."},
        Case{"code_hides_type", 400, R"({"error":{"code":"nope","type":"insufficient_quota"}})", Kind::request,
             "OpenAI returned an unexpected response (400)."},
        Case{"verification_first", 400, R"({"error":{"code":"billing_verification"}})", Kind::verification,
             "This organization needs verification before it can use GPT Image models. Verify it in the OpenAI "
             "console, then try again."},
        Case{"must_be_verified", 403, R"({"error":{"type":"org_must_be_verified"}})", Kind::verification,
             "This organization needs verification before it can use GPT Image models. Verify it in the OpenAI "
             "console, then try again."},
        Case{"moderation", 400, R"({"error":{"code":"moderation_blocked"}})", Kind::content_policy,
             "OpenAI refused this request on content grounds."},
        Case{"safety", 400, R"({"error":{"type":"image_generation_user_error_safety"}})", Kind::content_policy,
             "OpenAI refused this request on content grounds."},
        Case{"empty_message_uses_fixed_text", 401, R"({"error":{"message":""}})", Kind::authentication, AUTH},
        Case{"spaces_message_kept", 401, R"({"error":{"message":"   "}})", Kind::authentication, "   "},
        Case{"error_is_string", 401, R"({"error":"billing"})", Kind::authentication, AUTH},
        Case{"json_then_text", 500, R"({"error":{"message":"x"}} trailing)", Kind::provider, PROVIDER_500},
        Case{"white_space_around_json", 400, " \n{\"error\":{\"message\":\"ok\"}}\n ", Kind::request, "ok"},
        Case{"redirect_302", 302, "", Kind::provider, "OpenAI returned a server error (302). Try again shortly."},
        Case{"not_found_404", 404, "", Kind::model,
             "OpenAI does not recognize that model for this project. Choose a different model in Settings."},
        Case{"forbidden_403", 403, "{}", Kind::access, "This API project is not allowed to use that model or endpoint."},
        Case{"teapot_418", 418, "[]", Kind::request, "OpenAI returned an unexpected response (418)."}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(OpenAiErrorJson, WritesFourMembersWithNulls) {
  EXPECT_EQ(OpenAiError::local("Nope.").to_json().dump(),
            R"({"kind":"local","message":"Nope.","requestId":null,"status":null})");
  // An empty request id stays "" and does not become null; only a missing one does, as the last
  // check of this case shows.
  EXPECT_EQ(from_response(401, std::string(""), "").to_json().dump(),
            R"({"kind":"authentication","message":")" + AUTH + R"(","requestId":"","status":401})");
  // An error made directly has no HTTP answer behind it, so its status is null although its kind
  // is one that a status can also produce.
  const auto provider = OpenAiError::provider("Boom.", std::string("req_9"));
  EXPECT_EQ(provider.to_json().dump(), R"({"kind":"provider","message":"Boom.","requestId":"req_9","status":null})");
  EXPECT_EQ(from_response(500, std::nullopt, "").to_json()["requestId"], nullptr);
}

// The phase of the failure picks the sentence. The base URL is read while the message is built, so
// changing the variable between calls changes the host that is named.
TEST(NetworkError, TimeoutThenConnectThenOther) {
  ::setenv("PLUMEA_OPENAI_BASE_URL", "http://127.0.0.1:9", 1);
  using client::TransportFailure;
  auto timeout = client::network_error({TransportFailure::Phase::timeout, "Timeout was reached"});
  // The transport's own words are dropped here; the sentence is fixed.
  EXPECT_EQ(timeout.message, "OpenAI did not respond within 120 seconds.");
  EXPECT_EQ(kind_name(timeout.kind), "network");
  EXPECT_EQ(timeout.request_id, std::nullopt);
  EXPECT_EQ(timeout.status, std::nullopt);
  // The host is named with its port and without the scheme, and "refused" is left out.
  EXPECT_EQ(client::network_error({TransportFailure::Phase::connect, "refused"}).message,
            "Unable to reach 127.0.0.1:9. Check the network connection.");
  // Only this phase passes the transport's detail on, as there is no more specific sentence for
  // it.
  EXPECT_EQ(client::network_error({TransportFailure::Phase::other, "Recv failure"}).message,
            "The request to OpenAI failed: Recv failure");
  ::unsetenv("PLUMEA_OPENAI_BASE_URL");
  // With the variable gone, the same failure names the default host.
  EXPECT_EQ(client::network_error({TransportFailure::Phase::connect, "refused"}).message,
            "Unable to reach api.openai.com. Check the network connection.");
}

}  // namespace
