// The key test, text generation and image generation against the loopback fake.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "openai/client/http.hpp"
#include "openai/commands.hpp"
#include "test_support.hpp"

namespace {

using namespace plumea_lib::openai;
using plumea_lib::Json;
using plumea_test::FakeApp;
using plumea_test::FakeOpenAi;
using plumea_test::TempDir;

const char* KEY = "sk-test-0123456789";

// Gives each case a saved key and its own fake service. The order of the members matters: temp
// must be built before app, which is given its path.
class AgainstFake : public testing::Test {
 protected:
  // The spaces and the line break around the key must be gone when it is used; the header checks
  // below expect the bare KEY.
  void SetUp() override { ASSERT_TRUE(commands::save_key(app, std::string("  ") + KEY + "\n")); }
  // The limit outlives a case, so without this reset the 600 ms set in TransportFailures would
  // also apply to later cases.
  void TearDown() override { client::override_time_limit_for_tests(std::nullopt); }

  // The spaces around the model are deliberate: results that report "gpt-5.4" also show that the
  // name was trimmed.
  commands::TextArgs text_args(Json input = Json::array({Json{{"role", "user"}, {"content", "Hi"}}})) {
    return commands::TextArgs{" gpt-5.4 ", std::move(input), std::nullopt, std::nullopt, std::nullopt};
  }

  // Header names and values of a recorded request, names in lower case.
  static std::map<std::string, std::string> headers_of(const Json& request) {
    std::map<std::string, std::string> out;
    for (const auto& pair : request["headers"]) {
      auto name = pair[0].get<std::string>();
      // Header names do not depend on case, so lower case makes the lookups independent of how the
      // client writes them. If a name occurs twice, the map keeps the last value.
      std::transform(name.begin(), name.end(), name.begin(), ::tolower);
      out[name] = pair[1].get<std::string>();
    }
    return out;
  }

  TempDir temp;
  FakeApp app{temp.path()};
  FakeOpenAi fake;
};

// Turns success and failure alike into one string, so a table row can hold either as its expected
// text. It accepts text and image results, as client::to_json takes both.
std::string json_of(const auto& result) {
  return result ? client::to_json(*result).dump() : result.error().to_json().dump();
}

TEST_F(AgainstFake, KeyTestSendsOnlyTheBearerHeader) {
  auto ok = commands::test_key(app);
  ASSERT_TRUE(ok) << ok.error().message;
  EXPECT_EQ(ok->dump(), R"({"ok":true})");
  const auto request = fake.only_request();
  EXPECT_EQ(request["method"], "GET");
  EXPECT_EQ(request["path"], "/v1/models");
  const auto headers = headers_of(request);
  EXPECT_EQ(headers, (std::map<std::string, std::string>{{"authorization", std::string("Bearer ") + KEY},
                                                         {"host", fake.base_url().substr(7)}}));
}

TEST_F(AgainstFake, KeyTestOutcomesByAnswer) {
  struct Row {
    const char* name;
    Json scenario;
    std::string outcome;
  };
  // A success needs no readable body, so 204 with "<html>" is fine. A 401 whose body breaks off
  // keeps its kind, status and request id and only falls back to the fixed message. A request id
  // with a character outside ASCII is reported as null, just like a missing one.
  const Row rows[] = {
      {"success_without_json", {{"status", 204}, {"body", "<html>"}}, R"({"ok":true})"},
      {"refused_with_message",
       {{"status", 401}, {"json", {{"error", {{"message", "Incorrect API key."}, {"code", "invalid_api_key"}}}}}, {"request_id", "req_abc"}},
       R"({"kind":"authentication","message":"Incorrect API key.","requestId":"req_abc","status":401})"},
      {"refused_body_breaks_off",
       {{"status", 401}, {"json", {{"error", {{"message", "Incorrect API key."}}}}}, {"break_body", true}, {"request_id", "r"}},
       R"({"kind":"authentication","message":"OpenAI rejected the saved API key. Replace it in Settings, under AI & Data.","requestId":"r","status":401})"},
      {"quota", {{"status", 429}, {"json", {{"error", {{"code", "insufficient_quota"}}}}}, {"request_id", nullptr}},
       R"({"kind":"billing","message":"This OpenAI project is out of credit. Check billing in the OpenAI console.","requestId":null,"status":429})"},
      {"request_id_not_ascii", {{"status", 500}, {"body", ""}, {"request_id", "r\u00e9q"}},
       R"({"kind":"provider","message":"OpenAI returned a server error (500). Try again shortly.","requestId":null,"status":500})"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Exactly one answer is queued for the one request that follows, so no row sees the answer
    // meant for another.
    fake.queue(row.scenario);
    auto outcome = commands::test_key(app);
    EXPECT_EQ(outcome ? outcome->dump() : outcome.error().to_json().dump(), row.outcome);
  }
}

TEST_F(AgainstFake, LocalFailuresSendNothing) {
  // The call is stored as a function so that it runs inside the loop, under the row's trace, and
  // not while the table is built.
  struct Row {
    const char* name;
    std::function<std::string()> run;
    std::string message;
  };
  auto image = [this](const char* model, const char* prompt) {
    // The returned function outlives this call, so it must copy model and prompt; references to
    // them would dangle by the time a row runs.
    return [=, this] { return json_of(commands::generate_image(app, model, prompt, std::nullopt, std::nullopt)); };
  };
  // Two rows carry two faults at once to fix the order of the checks: "gpt-4o" with an empty
  // input, and "gpt-5" with a blank prompt, both report the model. In input_with_string the first
  // element is a valid object, so one bad element is enough to refuse the whole input.
  const Row rows[] = {
      {"bad_model_before_empty_input",
       [this] { return json_of(commands::generate_text(app, {"gpt-4o", Json::array(), {}, {}, {}})); },
       "\"gpt-4o\" is not an approved text model. Choose one of: gpt-5.6-sol, gpt-5.6-terra, gpt-5.6-luna, gpt-5.5, "
       "gpt-5.4, gpt-5.4-mini, gpt-5.4-nano, gpt-5.2, gpt-5.1, gpt-5, gpt-5-mini, gpt-5-nano."},
      {"empty_input", [this] { return json_of(commands::generate_text(app, text_args(Json::array()))); },
       "There is nothing to send to OpenAI."},
      {"input_with_string",
       [this] { return json_of(commands::stream_text(app, text_args(Json::array({Json::object(), "hi"})), "s", nullptr)); },
       "The conversation could not be prepared for OpenAI."},
      {"image_model_first", image("gpt-5", " "),
       "\"gpt-5\" is not an approved image model. Choose one of: gpt-image-2, gpt-image-1.5, gpt-image-1-mini, gpt-image-1."},
      {"blank_prompt", image("gpt-image-1", " \n"), "Describe the image before generating it."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The comparison covers the whole JSON, so kind local and a null request id and status are
    // checked along with the message.
    EXPECT_EQ(row.run(), OpenAiError::local(row.message).to_json().dump());
  }
  // With no key saved the key is the fault, but only after the arguments passed.
  ASSERT_TRUE(commands::delete_key(app));
  // The input [1] is an array but holds no object, so this call has two faults and must report the
  // conversation, not the key.
  EXPECT_EQ(json_of(commands::generate_text(app, text_args(Json::array({1})))),
            OpenAiError::local("The conversation could not be prepared for OpenAI.").to_json().dump());
  const auto no_key = OpenAiError::local("No OpenAI API key is saved. Add one in Settings, under AI & Data.").to_json().dump();
  EXPECT_EQ(json_of(commands::generate_text(app, text_args())), no_key);
  EXPECT_EQ(commands::test_key(app).error().to_json().dump(), no_key);
  EXPECT_EQ(image("gpt-image-1", "cat")(), no_key);
  // A key store that cannot be found wins over everything.
  app.config_error = "no home";
  EXPECT_EQ(json_of(commands::generate_text(app, text_args(Json::array()))),
            OpenAiError::local("Unable to find the app config directory: no home").to_json().dump());
  // Checked once at the end, this covers all the calls above, including those made after the key
  // was deleted.
  EXPECT_TRUE(fake.requests().empty());
}

TEST_F(AgainstFake, TextRequestBodyHeadersAndResult) {
  // The second item has no role or content; it checks that input items of another form pass
  // through untouched.
  auto args = text_args(Json::array({Json{{"role", "user"}, {"content", "Hi"}},
                                     Json{{"type", "function_call_output"}, {"call_id", "c1"}, {"output", "{}"}}}));
  args.instructions = "  Be kind. ";
  args.max_output_tokens = 64;
  args.tools = Json::array({Json::parse(R"({"type":"function","name":"read_note","strict":true,
      "parameters":{"type":"object","properties":{"path":{"type":"string"}},"required":["path"],"additionalProperties":false}})")});
  auto result = commands::generate_text(app, args);
  ASSERT_TRUE(result) << result.error().message;
  // The model is the trimmed name from the arguments; the text, id and token counts are the fake's
  // standard answer.
  EXPECT_EQ(client::to_json(*result).dump(),
            R"({"text":"Hello from the fake.","toolCalls":[],"model":"gpt-5.4","responseId":"resp_fake_1","usage":{"inputTokens":11,"outputTokens":5,"totalTokens":16},"cancelled":false})");
  const auto request = fake.only_request();
  EXPECT_EQ(request["path"], "/v1/responses");
  // The body is compared as text, so key order counts: sorted at the top level, but as the caller
  // wrote it inside input and tools. The spaces around the instructions are kept, and there is no
  // stream key.
  EXPECT_EQ(request["body"].get<std::string>(),
            R"({"input":[{"role":"user","content":"Hi"},{"type":"function_call_output","call_id":"c1","output":"{}"}],"instructions":"  Be kind. ","max_output_tokens":64,"model":"gpt-5.4","store":false,"tools":[{"type":"function","name":"read_note","strict":true,"parameters":{"type":"object","properties":{"path":{"type":"string"}},"required":["path"],"additionalProperties":false}}]})");
  const auto headers = headers_of(request);
  EXPECT_EQ(headers.at("authorization"), std::string("Bearer ") + KEY);
  EXPECT_EQ(headers.at("content-type"), "application/json");
  EXPECT_EQ(headers.size(), 4u);  // host, authorization, content-type, content-length
}

TEST_F(AgainstFake, TextFailuresByAnswer) {
  // An outcome is normally the exact JSON. Two values are marks instead: "" expects an unreadable
  // response and "network" a broken transfer, whose messages end in words from a library and are
  // compared by their beginning only.
  struct Row {
    const char* name;
    std::function<void(commands::TextArgs&)> change;
    Json scenario;  // null: the fake's own judgement
    std::string outcome;
  };
  // The rows without a change send the plain arguments, so the answer alone decides the outcome.
  // calls_only succeeds with empty text because a tool call is present, and its missing usage
  // reads as zeros.
  const Row rows[] = {
      {"strict_schema_refused",
       [](auto& a) {
         // The schema lacks additionalProperties. The client does not check this itself: it sends
         // the tool, and the service's 400 and message come back unchanged.
         a.tools = Json::array({Json::parse(R"({"type":"function","name":"f","parameters":{"type":"object","properties":{"a":{"type":"string"}}}})")});
       },
       nullptr,
       R"({"kind":"request","message":"Invalid schema for function 'f': In context=(), 'additionalProperties' is required to be supplied and to be false.","requestId":"req_fake_0001","status":400})"},
      {"empty_200", nullptr, {{"status", 200}, {"body", ""}, {"request_id", "req_x"}}, ""},
      {"refusal", nullptr,
       {{"json", {{"output", {{{"type", "message"}, {"content", {{{"type", "output_text"}, {"text", "ok"}}, {{"type", "refusal"}, {"refusal", "Not that."}}}}}}}}},
        {"request_id", "req_r"}},
       R"({"kind":"contentPolicy","message":"Not that.","requestId":"req_r","status":null})"},
      {"no_text", nullptr, {{"json", {{"output", Json::array()}, {"incomplete_details", {{"reason", "max_output_tokens"}}}}}},
       R"({"kind":"local","message":"OpenAI returned no text (max_output_tokens).","requestId":null,"status":null})"},
      {"calls_only", nullptr,
       {{"json", {{"id", "resp_2"}, {"output", {{{"type", "function_call"}, {"call_id", "c9"}, {"name", "list_notes"}, {"arguments", "{}"}}}}}}},
       R"({"text":"","toolCalls":[{"callId":"c9","name":"list_notes","arguments":"{}"}],"model":"gpt-5.4","responseId":"resp_2","usage":{"inputTokens":0,"outputTokens":0,"totalTokens":0},"cancelled":false})"},
      {"body_breaks_off", nullptr, {{"status", 200}, {"json", {{"output", Json::array()}}}, {"break_body", true}}, "network"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto args = text_args();
    // Most rows leave change empty, and calling an empty std::function would throw.
    if (row.change) row.change(args);
    if (!row.scenario.is_null()) fake.queue(row.scenario);
    const auto outcome = json_of(commands::generate_text(app, args));
    if (row.outcome.empty()) {
      EXPECT_EQ(outcome.rfind(R"({"kind":"local","message":"Unable to read the OpenAI response: )", 0), 0u) << outcome;
      // The answer had the id req_x and status 200, yet a body that cannot be read is a local
      // error and reports neither.
      EXPECT_NE(outcome.find(R"("requestId":null,"status":null})"), std::string::npos);
    } else if (row.outcome == "network") {
      // The status line already said 200, but a body that breaks off still counts as a network
      // failure, not as an unreadable response.
      EXPECT_EQ(outcome.rfind(R"({"kind":"network","message":"The request to OpenAI failed: )", 0), 0u) << outcome;
    } else {
      EXPECT_EQ(outcome, row.outcome);
    }
  }
}

TEST_F(AgainstFake, TransportFailures) {
  // A service that holds the answer past the limit (shortened here) times out.
  client::override_time_limit_for_tests(std::chrono::milliseconds(600));
  fake.queue({{"stall_head", 3}});
  // The sentence names 120 seconds although the limit is 600 ms here, because its text is fixed
  // and not computed from the limit.
  EXPECT_EQ(commands::test_key(app).error().to_json().dump(),
            R"({"kind":"network","message":"OpenAI did not respond within 120 seconds.","requestId":null,"status":null})");

  // A port nobody listens on refuses at once, so the failure falls into the connect phase and not
  // the timeout, even with the short limit still set.
  const auto port = plumea_test::closed_port();
  ::setenv("PLUMEA_OPENAI_BASE_URL", fmt::format("http://127.0.0.1:{}", port).c_str(), 1);
  // Doubled braces are fmt's way to write literal ones; only the single pair takes the port.
  EXPECT_EQ(json_of(commands::generate_text(app, text_args())),
            fmt::format(R"({{"kind":"network","message":"Unable to reach 127.0.0.1:{}. Check the network connection.","requestId":null,"status":null}})", port));
}

// In the key list, the length 6 keeps the zero byte and the "b" after it, where a plain literal
// would end at "sk-a". The literals are split before "b" because b is a hex digit and would be
// read as part of the escape. The bytes C2 85 are the UTF-8 form of the control character U+0085.
TEST_F(AgainstFake, KeyWithControlCharacterNeverReachesAHeader) {
  // Saved keys are trimmed, so the line break must sit inside the key.
  const std::vector<std::string> keys{"sk-a\r\nX-Injected: 1", "sk-a\nb", std::string("sk-a\0b", 6), "sk-a\x7F" "b",
                                     "sk-a\xC2\x85" "b", "sk-a\tb"};
  for (const auto& key : keys) {
    // PrintToString escapes the control characters, so the trace stays readable.
    SCOPED_TRACE(testing::PrintToString(key));
    ASSERT_TRUE(commands::save_key(app, key));
    auto outcome = commands::test_key(app);
    ASSERT_FALSE(outcome);
    // The kind is network although nothing was sent: the key is refused while the request is being
    // prepared.
    EXPECT_EQ(outcome.error().kind, OpenAiErrorKind::network);
    EXPECT_EQ(outcome.error().message.rfind("The request to OpenAI failed: ", 0), 0u) << outcome.error().message;
    // Every key in the list starts with "sk-a", so this shows that the message does not quote the
    // key.
    EXPECT_EQ(outcome.error().message.find("sk-a"), std::string::npos);
  }
  EXPECT_TRUE(fake.requests().empty());
}

TEST_F(AgainstFake, ImageRequestBodyAndResult) {
  // Model and prompt are trimmed before sending, and the blank quality is left out of the body.
  // Instructions in text requests differ: they keep their spaces.
  auto result = commands::generate_image(app, " gpt-image-1 ", "  a red fox  ", std::string("1024x1024"), std::string(" "));
  ASSERT_TRUE(result) << result.error().message;
  const auto json = client::to_json(*result);
  EXPECT_EQ(json["mimeType"], "image/png");
  EXPECT_EQ(json["model"], "gpt-image-1");
  // An image result carries the request id from the answer's header, where a text result carries
  // the response id from the body.
  EXPECT_EQ(json["requestId"], "req_fake_0001");
  EXPECT_EQ(json["base64"].get<std::string>().substr(0, 8), "iVBORw0K");
  EXPECT_EQ(fake.only_request()["body"].get<std::string>(),
            R"({"model":"gpt-image-1","n":1,"prompt":"a red fox","size":"1024x1024"})");
}

TEST_F(AgainstFake, ImageOutcomesByAnswer) {
  struct Row {
    const char* name;
    Json scenario;
    std::string outcome;  // a mime type, or the error as JSON
  };
  // The reply has two images, the second with a url only, so the rows built on it also show that
  // the first entry is used. The extra keys are merged in beside data.
  const auto image = [](Json extra) {
    Json reply{{"data", {{{"b64_json", "aGk="}}, {{"url", "x"}}}}};
    reply.update(extra);
    return Json{{"json", reply}};
  };
  const auto local = [](const char* m) { return OpenAiError::local(m).to_json().dump(); };
  // The format is matched exactly: "jpg" and "jpeg" both give image/jpeg, while "JPEG" and the
  // number 3 fall back to image/png. The base64 text must decode strictly, so a line break or the
  // missing "=" in "aGk" is refused, but an empty string decodes to an empty image and passes.
  const Row rows[] = {
      {"jpg", image({{"output_format", "jpg"}}), "image/jpeg"},
      {"jpeg", image({{"output_format", "jpeg"}}), "image/jpeg"},
      {"webp", image({{"output_format", "webp"}}), "image/webp"},
      {"upper_case", image({{"output_format", "JPEG"}}), "image/png"},
      {"number", image({{"output_format", 3}}), "image/png"},
      {"url_only", {{"json", {{"data", {{{"url", "https://x"}}}}}}}, local("OpenAI returned no image data.")},
      {"empty_data", {{"json", {{"data", Json::array()}}}}, local("OpenAI returned no image data.")},
      {"line_break", {{"json", {{"data", {{{"b64_json", "aGk=\naGk="}}}}}}}, local("OpenAI returned image data that could not be decoded.")},
      {"no_padding", {{"json", {{"data", {{{"b64_json", "aGk"}}}}}}}, local("OpenAI returned image data that could not be decoded.")},
      {"empty_image", {{"json", {{"data", {{{"b64_json", ""}}}}}}}, "image/png"},
      {"not_json", {{"body", "<html>"}, {"request_id", "req_h"}}, "Unable to read"},
      {"verification", {{"status", 403}, {"json", {{"error", {{"code", "organization_must_be_verified"}}}}}, {"request_id", "req_v"}},
       R"({"kind":"verification","message":"This organization needs verification before it can use GPT Image models. Verify it in the OpenAI console, then try again.","requestId":"req_v","status":403})"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fake.queue(row.scenario);
    auto result = commands::generate_image(app, "gpt-image-1", "cat", std::nullopt, std::nullopt);
    // The form of the outcome selects the check: a mime type means success, the marker text means
    // a message whose ending varies, and anything else is the exact error JSON.
    if (row.outcome.rfind("image/", 0) == 0) {
      ASSERT_TRUE(result) << result.error().message;
      EXPECT_EQ(result->mime_type, row.outcome);
    } else if (row.outcome == "Unable to read") {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().message.rfind("Unable to read the OpenAI response: ", 0), 0u);
      // The answer had the id req_h, but as with text, an unreadable response is reported without
      // it.
      EXPECT_EQ(result.error().request_id, std::nullopt);
    } else {
      EXPECT_EQ(json_of(result), row.outcome);
    }
  }
  // The fake judges size like the service: padded text is refused there, not here.
  auto padded = commands::generate_image(app, "gpt-image-1", "cat", std::string(" 1024x1024 "), std::nullopt);
  // The request kind shows that the refusal came from the service's answer; a check before sending
  // would have given a local error.
  ASSERT_FALSE(padded);
  EXPECT_EQ(padded.error().kind, OpenAiErrorKind::request);
  // The last recorded body still has the spaces around the size.
  EXPECT_EQ(fake.requests().back()["body"].get<std::string>(),
            R"({"model":"gpt-image-1","n":1,"prompt":"cat","size":" 1024x1024 "})");
}

}  // namespace

namespace {

// The proxy variables, upper or lower case, as the client follows them. The fake stands
// in for the proxy: it records the tunnel request and refuses it.
TEST(Proxies, EnvironmentVariablesAreFollowedAndLoopbackGoesDirect) {
  const char* variables[] = {"HTTPS_PROXY", "https_proxy", "ALL_PROXY", "all_proxy", "NO_PROXY", "no_proxy",
                             "HTTP_PROXY", "http_proxy"};
  // Run before each step, so that neither the previous row nor the environment of the test run
  // decides which proxy is used.
  auto clear = [&] {
    for (const char* name : variables) ::unsetenv(name);
  };
  TempDir temp;
  FakeApp app(temp.path());
  // Without a saved key, test_key would stop with a local error before opening any connection.
  ASSERT_TRUE(commands::save_key(app, KEY));
  FakeOpenAi proxy;
  const auto proxy_url = proxy.base_url();
  struct Row {
    const char* variable;
    bool via_proxy;
  };
  for (const Row row : {Row{"HTTPS_PROXY", true}, Row{"https_proxy", true}, Row{"ALL_PROXY", true},
                        Row{"all_proxy", true}}) {
    SCOPED_TRACE(row.variable);
    clear();
    ::setenv(row.variable, proxy_url.c_str(), 1);
    ::setenv("PLUMEA_OPENAI_BASE_URL", "https://api.example.test", 1);
    auto outcome = commands::test_key(app);
    ASSERT_FALSE(outcome);
    // The refused tunnel means no answer from the service itself, so this is a network failure and
    // not an error with a status.
    EXPECT_EQ(outcome.error().kind, OpenAiErrorKind::network);
    const auto last = proxy.requests().back();
    EXPECT_EQ(last["method"], "CONNECT");
    // An https address goes through a proxy as a CONNECT to host and port; the URL has no port, so
    // the https default 443 is filled in.
    EXPECT_EQ(last["path"], "api.example.test:443");
  }
  // The count so far is the baseline: it must not grow while the exceptions below are in force.
  const auto tunnels = proxy.requests().size();
  // The entry example.test must also cover its subdomain api.example.test, although HTTPS_PROXY is
  // set at the same time.
  for (const char* no_proxy : {"NO_PROXY", "no_proxy"}) {
    SCOPED_TRACE(no_proxy);
    clear();
    ::setenv("HTTPS_PROXY", proxy_url.c_str(), 1);
    ::setenv(no_proxy, "example.test", 1);
    ::setenv("PLUMEA_OPENAI_BASE_URL", "https://api.example.test", 1);
    auto outcome = commands::test_key(app);
    ASSERT_FALSE(outcome);
    // Going direct means looking the host up, which fails because names under .test are reserved
    // and do not resolve. The message names the host, unlike the one for a refused tunnel.
    EXPECT_EQ(outcome.error().message, "Unable to reach api.example.test. Check the network connection.");
  }
  EXPECT_EQ(proxy.requests().size(), tunnels);

  // A loopback address is reached directly even with every proxy variable set.
  clear();
  // These point at port 9 and not at the fake, so following any of them would fail; a successful
  // key test can only mean a direct connection.
  for (const char* name : {"HTTP_PROXY", "http_proxy", "ALL_PROXY"}) ::setenv(name, "http://127.0.0.1:9", 1);
  ::setenv("PLUMEA_OPENAI_BASE_URL", proxy_url.c_str(), 1);
  EXPECT_TRUE(commands::test_key(app));
  // A plain path shows a direct request, since an http request sent through a proxy would carry
  // the full URL.
  EXPECT_EQ(proxy.requests().back()["path"], "/v1/models");
  // Leaves no proxy variable behind for cases that run later in this process.
  clear();
}

}  // namespace
