// The server-sent event reader: event payloads, and whole bodies fed in pieces split
// at every byte.
#include <gtest/gtest.h>

#include "openai/client/stream.hpp"

namespace {

using namespace plumea_lib::openai;
using namespace plumea_lib::openai::client;
using plumea_lib::Json;

// A missing payload means the parser must return nothing for this event. A present one is compared
// with dump(), so it has to be written in compact form, without spaces.
struct EventCase {
  const char* name;
  const char* event;
  std::optional<std::string> payload;  // compact JSON, or nothing
};
// GoogleTest finds PrintTo by the argument's type, so it must stay in the namespace of EventCase.
// Failure messages then show the row's name instead of the raw bytes of the struct.
void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }


class ParseEvent : public testing::TestWithParam<EventCase> {};

// Empty data lines and [DONE] are passed over, and the first other data line decides alone. So
// "data:" followed by "data: 7" gives 7, while "data: {oops" followed by a good line gives
// nothing, because no later line is tried.
TEST_P(ParseEvent, TakesFirstUsableDataLine) {
  const auto& c = GetParam();
  auto payload = stream::parse_event(c.event);
  if (!c.payload) {
    // The streamed message is evaluated only when the check fails, which is when payload holds a
    // value, so the dereference never meets an empty optional.
    EXPECT_FALSE(payload.has_value()) << payload->dump();
  } else {
    // ASSERT leaves the test here; with EXPECT the next line would dereference an empty optional.
    ASSERT_TRUE(payload.has_value());
    EXPECT_EQ(payload->dump(), *c.payload);
  }
}

// The last argument turns each row's name into part of the test name, so names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseEvent,
    testing::Values(EventCase{"plain", "event: x\ndata: {\"a\":1}", R"({"a":1})"},
                    EventCase{"spaces_after_colon", "data:    {\"a\":1}  ", R"({"a":1})"},
                    EventCase{"crlf_lines", "event: x\r\ndata: [1]\r", "[1]"},  // the last CR is trimmed as white space
                    EventCase{"crlf_inner_line", "data: [1]\r\nid: 4", "[1]"},
                    EventCase{"done_only", "data: [DONE]", std::nullopt},
                    EventCase{"done_then_json", "data: [DONE]\ndata: {\"b\":2}", R"({"b":2})"},
                    EventCase{"empty_then_json", "data:\ndata: 7", "7"},
                    EventCase{"first_not_json", "data: {oops\ndata: {\"b\":2}", std::nullopt},
                    EventCase{"no_data_line", "event: ping\n: comment", std::nullopt},
                    EventCase{"leading_space", " data: {\"a\":1}", std::nullopt},
                    EventCase{"upper_case", "DATA: {\"a\":1}", std::nullopt},
                    EventCase{"json_then_more", "data: {\"a\":1} x", std::nullopt},
                    EventCase{"string_payload", "data: \"hi\"", R"("hi")"}),
    [](const testing::TestParamInfo<EventCase>& info) { return std::string(info.param.name); });

// dump() escapes control characters, so a text of "\n" stays inside its one data line. Only the
// two newlines added at the end form the blank line that closes the event.
std::string delta(const std::string& text) {
  return "data: " + Json{{"type", "response.output_text.delta"}, {"delta", text}}.dump() + "\n\n";
}
// The event line reads "e" whatever the payload is, so the outcomes in the table can only come
// from the "type" inside the JSON.
std::string event(const Json& payload) { return "event: e\ndata: " + payload.dump() + "\n\n"; }
// The extra braces around the message and around its content part make one-element arrays of
// objects. Without them the lists would collapse into plain objects and the reply would have
// another shape.
Json final_with_text(const std::string& text) {
  return Json{{"id", "resp_9"},
              {"output", {{{"type", "message"}, {"content", {{{"type", "output_text"}, {"text", text}}}}}}},
              {"usage", {{"input_tokens", 3}, {"output_tokens", 4}, {"total_tokens", 7}}}};
}

// One reply body with what it must produce: the texts handed to the callback, in order, and the
// final outcome. Outcomes are compared as strings, so the order of the JSON keys counts too.
struct BodyCase {
  const char* name;
  std::string body;
  std::vector<std::string> deltas;
  std::string outcome;  // the result or error as JSON
};
void PrintTo(const BodyCase& c, std::ostream* os) { *os << c.name; }


struct Run {
  std::vector<std::string> deltas;
  std::string outcome;
};

// Plays a body through a fresh session, one feed() per piece, then finish(). The model name given
// here comes back in each successful outcome. The request id "req_s" comes back in provider and
// contentPolicy errors, while errors of kind "local" carry null.
Run run_body(const std::vector<std::string_view>& pieces) {
  Run run;
  stream::StreamSession session("gpt-5", std::string("req_s"), [&](const std::string& d) { run.deltas.push_back(d); });
  for (auto piece : pieces) {
    auto fed = session.feed(piece);
    // A failed feed() ends the run without finish(), and its error becomes the outcome. Deltas
    // collected before it stay in the run, as the row error_event_stops expects with "a" but not
    // "b".
    if (!fed) {
      run.outcome = fed.error().to_json().dump();
      return run;
    }
  }
  auto result = session.finish();
  run.outcome = result ? to_json(*result).dump() : result.error().to_json().dump();
  return run;
}

class StreamBody : public testing::TestWithParam<BodyCase> {};

// The body goes in whole, then in two pieces at each inner position, then byte by byte. A body of
// n bytes makes n - 1 two-piece runs, so a cut falls inside each field name, line ending, escape
// and multi-byte character at least once.
TEST_P(StreamBody, SameOutcomeWhereverTheBodyIsSplit) {
  const auto& c = GetParam();
  const std::string_view body = c.body;
  const auto whole = run_body({body});
  EXPECT_EQ(whole.deltas, c.deltas);
  EXPECT_EQ(whole.outcome, c.outcome);
  // Starting at 1 and stopping before size() keeps both pieces non-empty.
  for (std::size_t cut = 1; cut < body.size(); ++cut) {
    SCOPED_TRACE(cut);
    const auto split = run_body({body.substr(0, cut), body.substr(cut)});
    // ASSERT stops at the first bad cut; otherwise one mistake could be reported again for
    // hundreds of positions.
    ASSERT_EQ(split.deltas, c.deltas);
    ASSERT_EQ(split.outcome, c.outcome);
  }
  // The views point into the parameter's string, which outlives the run, so no bytes are copied.
  std::vector<std::string_view> bytes;
  for (std::size_t i = 0; i < body.size(); ++i) bytes.push_back(body.substr(i, 1));
  const auto byte_by_byte = run_body(bytes);
  EXPECT_EQ(byte_by_byte.deltas, c.deltas);
  EXPECT_EQ(byte_by_byte.outcome, c.outcome);
}

// Expected when the body ends with neither a final response nor any text beyond white space.
// Deltas of " " and "\n" still reach the callback but do not count as a reply. A body separated by
// "\r\n\r\n" ends here as well: it holds no "\n\n", so no event is ever cut out of it.
const std::string ENDED_EARLY =
    R"({"kind":"local","message":"The reply from OpenAI ended before it was finished.","requestId":null,"status":null})";

// A final response overrides the joined deltas: "Hel", "lo", "!" end as "Hello there". Without
// one, the deltas are joined and usage stays at zero. In last_event_without_blank_line the closing
// event has just one newline after it, so it is not read and the text is "a", not "zzz". A delta
// of 5 is skipped because it is no string, yet an empty string is still passed on.
INSTANTIATE_TEST_SUITE_P(
    Table, StreamBody,
    testing::Values(
        BodyCase{"final_text_wins",
                 delta("Hel") + delta("lo") + delta("!") +
                     event({{"type", "response.completed"}, {"response", final_with_text("Hello there")}}) +
                     "data: [DONE]\n\n",
                 {"Hel", "lo", "!"},
                 R"({"text":"Hello there","toolCalls":[],"model":"gpt-5","responseId":"resp_9","usage":{"inputTokens":3,"outputTokens":4,"totalTokens":7},"cancelled":false})"},
        BodyCase{"no_final_uses_deltas", delta(" a") + delta("b ") + ": keep-alive\n\n", {" a", "b "},
                 R"({"text":" ab ","toolCalls":[],"model":"gpt-5","responseId":null,"usage":{"inputTokens":0,"outputTokens":0,"totalTokens":0},"cancelled":false})"},
        BodyCase{"blank_deltas_only", delta(" ") + delta("\n"), {" ", "\n"}, ENDED_EARLY},
        BodyCase{"multibyte_characters", delta("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
                 R"({"text":"é€😀","toolCalls":[],"model":"gpt-5","responseId":null,"usage":{"inputTokens":0,"outputTokens":0,"totalTokens":0},"cancelled":false})"},
        BodyCase{"crlf_lines_lf_separators",
                 "data: {\"type\":\"response.output_text.delta\",\"delta\":\"x\"}\r\n\n", {"x"},
                 R"({"text":"x","toolCalls":[],"model":"gpt-5","responseId":null,"usage":{"inputTokens":0,"outputTokens":0,"totalTokens":0},"cancelled":false})"},
        BodyCase{"crlf_separators_never_split",
                 "data: {\"type\":\"response.output_text.delta\",\"delta\":\"x\"}\r\n\r\n", {}, ENDED_EARLY},
        BodyCase{"last_event_without_blank_line",
                 delta("a") + "data: " + Json{{"type", "response.completed"}, {"response", final_with_text("zzz")}}.dump() + "\n",
                 {"a"},
                 R"({"text":"a","toolCalls":[],"model":"gpt-5","responseId":null,"usage":{"inputTokens":0,"outputTokens":0,"totalTokens":0},"cancelled":false})"},
        BodyCase{"completed_without_response", event({{"type", "response.completed"}}), {},
                 R"({"kind":"local","message":"OpenAI returned no text (no reason given).","requestId":null,"status":null})"},
        BodyCase{"incomplete_with_reason",
                 event({{"type", "response.incomplete"},
                        {"response", {{"output", Json::array()}, {"incomplete_details", {{"reason", "max_output_tokens"}}}}}}),
                 {}, R"({"kind":"local","message":"OpenAI returned no text (max_output_tokens).","requestId":null,"status":null})"},
        BodyCase{"later_completed_wins",
                 event({{"type", "response.completed"}, {"response", final_with_text("one")}}) +
                     event({{"type", "response.completed"}, {"response", final_with_text("two")}}),
                 {}, R"({"text":"two","toolCalls":[],"model":"gpt-5","responseId":"resp_9","usage":{"inputTokens":3,"outputTokens":4,"totalTokens":7},"cancelled":false})"},
        BodyCase{"refusal_in_final",
                 event({{"type", "response.completed"},
                        {"response", {{"output", {{{"type", "message"}, {"content", {{{"type", "refusal"}, {"refusal", "I can't."}}}}}}}}}}),
                 {}, R"({"kind":"contentPolicy","message":"I can't.","requestId":"req_s","status":null})"},
        BodyCase{"non_string_and_empty_delta",
                 event({{"type", "response.output_text.delta"}, {"delta", 5}}) + delta("") + delta("k"), {"", "k"},
                 R"({"text":"k","toolCalls":[],"model":"gpt-5","responseId":null,"usage":{"inputTokens":0,"outputTokens":0,"totalTokens":0},"cancelled":false})"},
        BodyCase{"error_event_stops", delta("a") + event({{"type", "error"}, {"message", "Overloaded."}}) + delta("b"), {"a"},
                 R"({"kind":"provider","message":"Overloaded.","requestId":"req_s","status":null})"},
        BodyCase{"error_event_without_message", event({{"type", "error"}, {"code", 1}}), {},
                 R"({"kind":"provider","message":"OpenAI reported an error while replying.","requestId":"req_s","status":null})"},
        BodyCase{"failed_with_message",
                 event({{"type", "response.failed"}, {"response", {{"error", {{"message", "Server fell over."}}}}}}), {},
                 R"({"kind":"provider","message":"Server fell over.","requestId":"req_s","status":null})"},
        BodyCase{"failed_without_error", event({{"type", "response.failed"}, {"response", Json::object()}}), {},
                 R"({"kind":"provider","message":"OpenAI could not finish the reply.","requestId":"req_s","status":null})"},
        BodyCase{"unknown_and_broken_events_ignored",
                 "data: {nope\n\n" + event({{"type", "response.output_text.done"}, {"text", "x"}}) + "data: [DONE]\n\n" +
                     event({{"kind", "no type"}}) + delta("ok"),
                 {"ok"},
                 R"({"text":"ok","toolCalls":[],"model":"gpt-5","responseId":null,"usage":{"inputTokens":0,"outputTokens":0,"totalTokens":0},"cancelled":false})"},
        BodyCase{"invalid_utf8_becomes_replacement", "data: {\"type\":\"response.output_text.delta\",\"delta\":\"a\xFF\"}\n\n",
                 {"a\uFFFD"},
                 R"({"text":"a�","toolCalls":[],"model":"gpt-5","responseId":null,"usage":{"inputTokens":0,"outputTokens":0,"totalTokens":0},"cancelled":false})"}),
    [](const testing::TestParamInfo<BodyCase>& info) { return std::string(info.param.name); });

// Ids are compared whole and with case, so "q-" and "Q-1" do not match a mark on "q-1".
TEST(CancelRegistry, MarksAreExactAndStayUntilForgotten) {
  stream::cancel("q-1");
  stream::cancel("q-1");
  EXPECT_TRUE(stream::is_cancelled("q-1"));
  EXPECT_FALSE(stream::is_cancelled("q-"));
  EXPECT_FALSE(stream::is_cancelled("Q-1"));
  // One forget() undoes both cancel() calls, so marks are not counted. It also keeps this id from
  // staying marked for tests that run later in the process.
  stream::forget("q-1");
  EXPECT_FALSE(stream::is_cancelled("q-1"));
  // Forgetting an id that was never marked has to pass quietly; an exception would fail the test.
  stream::forget("never-marked");
}

}  // namespace
