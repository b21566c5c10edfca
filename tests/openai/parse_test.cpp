// Reply readers, the reply-to-result rules and the request bodies.
#include <gtest/gtest.h>

#include "openai/client/parse.hpp"
#include "openai/client/requests.hpp"

namespace {

using namespace plumea_lib::openai;
using namespace plumea_lib::openai::client;
using plumea_lib::Json;

// The three helpers nest into the shape the readers walk: a reply has output items, a message item
// has content parts, and a part carries its text.
Json message(Json parts) { return Json{{"type", "message"}, {"content", std::move(parts)}}; }
Json output_text(const std::string& text) { return Json{{"type", "output_text"}, {"text", text}}; }
Json reply(Json output) { return Json{{"output", std::move(output)}}; }

// "Hel" and "lo" are joined with nothing between them. The refusal part is passed over, "hidden"
// is dropped because its item is not a message, and the part whose text is the number 5 adds
// nothing.
TEST(CollectText, JoinsOutputTextOfMessagesOnly) {
  const auto r = reply({message({output_text("Hel"), Json{{"type", "refusal"}, {"refusal", "no"}}}),
                        Json{{"type", "reasoning"}, {"content", {output_text("hidden")}}},
                        message({output_text("lo"), Json{{"type", "output_text"}, {"text", 5}}})});
  EXPECT_EQ(parse::collect_text(r), "Hello");
  // A reply that is not an object, or whose output is not an array, reads as having no text and
  // must not throw.
  EXPECT_EQ(parse::collect_text(Json::array()), "");
  EXPECT_EQ(parse::collect_text(Json{{"output", "x"}}), "");
}

// The type of the surrounding item does not matter here: a refusal inside an "other" item counts,
// whereas collect_text reads messages only.
TEST(CollectRefusal, FirstRefusalPartDecides) {
  EXPECT_EQ(parse::collect_refusal(reply({Json{{"type", "other"},
                                               {"content", {Json{{"type", "refusal"}, {"refusal", "No."}}}}}})),
            "No.");
  // A first refusal part without text means no refusal, whatever follows.
  EXPECT_EQ(parse::collect_refusal(reply({message({Json{{"type", "refusal"}, {"refusal", 3}},
                                                   Json{{"type", "refusal"}, {"refusal", "later"}}})})),
            std::nullopt);
}

TEST(CollectToolCalls, KeepsCallsWithStringIdAndName) {
  const auto r = reply({
      Json{{"type", "function_call"}, {"call_id", "c1"}, {"name", "read_note"}, {"arguments", "{\"p\":1}"}},
      Json{{"type", "function_call"}, {"call_id", "c2"}, {"name", ""}},
      Json{{"type", "function_call"}, {"call_id", "c3"}, {"name", "x"}, {"arguments", Json{{"a", 1}}}},
      Json{{"type", "function_call"}, {"call_id", 4}, {"name", "dropped"}},
      Json{{"type", "function_call"}, {"call_id", "c5"}},
  });
  // An empty name is still a string, so c2 stays. Arguments that are missing (c2) or an object
  // instead of a string (c3) become "{}". The call with the numeric id 4 and the one without a
  // name (c5) are dropped, because a result could not be matched to them.
  const std::vector<ToolCall> expected{{"c1", "read_note", "{\"p\":1}"}, {"c2", "", "{}"}, {"c3", "x", "{}"}};
  EXPECT_EQ(parse::collect_tool_calls(r), expected);
}

// Each counter is judged alone: -3 becomes 0 while 7 and 9 beside it survive.
TEST(CollectUsage, TakesOnlyNonNegativeIntegers) {
  EXPECT_EQ(parse::collect_usage(Json::parse(R"({"usage":{"input_tokens":-3,"output_tokens":7,"total_tokens":9}})")),
            (Usage{0, 7, 9}));
  // 1e2 equals 100, but JSON parsing yields a floating-point number for it, so it counts as 0 just
  // like 12.5 and the string "7".
  EXPECT_EQ(parse::collect_usage(Json::parse(R"({"usage":{"input_tokens":12.5,"output_tokens":"7","total_tokens":1e2}})")),
            (Usage{0, 0, 0}));
  // This is the largest unsigned 64-bit value; a detour through a signed type would lose it.
  EXPECT_EQ(parse::collect_usage(Json::parse(R"({"usage":{"input_tokens":18446744073709551615}})")),
            (Usage{18446744073709551615ull, 0, 0}));
  EXPECT_EQ(parse::collect_usage(Json::object()), (Usage{}));
}

TEST(ResultFromReply, RefusalThenBlankTextRules) {
  const std::optional<std::string> rid("req_7");
  // The refusal wins although "Sure" is usable text, and the error keeps the request id.
  auto refused = result_from_reply(reply({message({output_text("Sure"), Json{{"type", "refusal"}, {"refusal", "No."}}})}),
                                   "gpt-5", rid);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().to_json().dump(),
            R"({"kind":"contentPolicy","message":"No.","requestId":"req_7","status":null})");

  // An empty reply is a local error, so the request id is left out even though one was passed in.
  auto empty = result_from_reply(Json::parse(R"({"output":[],"incomplete_details":{"reason":"max_output_tokens"}})"),
                                 "gpt-5", rid);
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().to_json().dump(),
            R"({"kind":"local","message":"OpenAI returned no text (max_output_tokens).","requestId":null,"status":null})");
  // A root that is an array, a missing or null incomplete_details and a numeric reason all end in
  // the same wording.
  for (const char* body : {R"([1,2])", R"({"output":{}})", R"({"output":[],"incomplete_details":null})",
                           R"({"output":[],"incomplete_details":{"reason":3}})"}) {
    SCOPED_TRACE(body);
    EXPECT_EQ(result_from_reply(Json::parse(body), "gpt-5", rid).error().message,
              "OpenAI returned no text (no reason given).");
  }

  // Text of just "\n" would count as no text, but one tool call makes the reply a success, and the
  // blank text is then returned as it came. The model is the one passed in, since the reply names
  // none.
  auto calls_only = result_from_reply(
      Json::parse(R"({"id":"resp_1","output":[{"type":"message","content":[{"type":"output_text","text":"\n"}]},
                  {"type":"function_call","call_id":"c","name":"n"}],"usage":{"input_tokens":1,"output_tokens":2,"total_tokens":3}})"),
      "gpt-5.4", rid);
  ASSERT_TRUE(calls_only);
  EXPECT_EQ(to_json(*calls_only).dump(),
            R"({"text":"\n","toolCalls":[{"callId":"c","name":"n","arguments":"{}"}],"model":"gpt-5.4","responseId":"resp_1","usage":{"inputTokens":1,"outputTokens":2,"totalTokens":3},"cancelled":false})");
  // An id that is not a string is left out without failing the reply.
  auto numeric_id = result_from_reply(Json::parse(R"({"id":5,"output":[{"type":"message","content":[{"type":"output_text","text":"hi"}]}]})"),
                                      "gpt-5", rid);
  EXPECT_EQ(numeric_id->response_id, std::nullopt);
}

// Only the top-level keys are sorted; inside input and tools the caller's order stays, so "role"
// still precedes "content".
TEST(ResponsesBody, KeysInByteOrderAndOptionalKeysLeftOut) {
  TextRequest request;
  request.model = "gpt-5";
  request.input = Json::array({Json{{"role", "user"}, {"content", "hi"}}});
  request.instructions = " \n ";
  EXPECT_EQ(responses_body(request, true).dump(),
            R"({"input":[{"role":"user","content":"hi"}],"model":"gpt-5","store":false,"stream":true})");
  // Blankness is judged on trimmed text, but the text is sent with its spaces. A limit of 0 is a
  // set value and is sent as well. Without streaming the stream key is absent, not false.
  request.instructions = "  Be brief.  ";
  request.max_output_tokens = 0;
  request.tools = Json::array({Json{{"type", "function"}, {"name", "f"}}});
  EXPECT_EQ(responses_body(request, false).dump(),
            R"({"input":[{"role":"user","content":"hi"}],"instructions":"  Be brief.  ","max_output_tokens":0,"model":"gpt-5","store":false,"tools":[{"type":"function","name":"f"}]})");
}

// The same rule as for instructions: " " leaves size out, while " 1024x1024 " goes out with its
// spaces.
TEST(ImagesBody, SizeAndQualityOnlyWhenNotBlank) {
  EXPECT_EQ(images_body({"gpt-image-1", "a cat", std::string(" "), std::nullopt}).dump(),
            R"({"model":"gpt-image-1","n":1,"prompt":"a cat"})");
  EXPECT_EQ(images_body({"gpt-image-1", "a cat", std::string(" 1024x1024 "), std::string("high")}).dump(),
            R"({"model":"gpt-image-1","n":1,"prompt":"a cat","quality":"high","size":" 1024x1024 "})");
}

}  // namespace
