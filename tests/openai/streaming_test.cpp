// Streamed text against the loopback fake: deltas on the channel, endings, failures and
// stopping by stream id.
#include <thread>

#include <gtest/gtest.h>

#include "openai/client/http.hpp"
#include "openai/client/stream.hpp"
#include "openai/commands.hpp"
#include "test_support.hpp"

namespace {

using namespace plumea_lib::openai;
using plumea_lib::Json;
using plumea_test::FakeApp;
using plumea_test::FakeOpenAi;
using plumea_test::RecordingChannel;
using plumea_test::TempDir;

// The JSON is dumped on a single line, so line breaks in the text stay escaped and cannot end the
// event early.
std::string delta(const std::string& text) {
  return "event: response.output_text.delta\ndata: " +
         Json{{"type", "response.output_text.delta"}, {"delta", text}}.dump() + "\n\n";
}

// The token counts 2, 3 and 5 differ from zero, so an outcome built from this response can be told
// from one pieced together from deltas, which reports zeros.
std::string completed(const std::string& text) {
  Json response{{"id", "resp_s"},
                {"output", {{{"type", "message"}, {"content", {{{"type", "output_text"}, {"text", text}}}}}}},
                {"usage", {{"input_tokens", 2}, {"output_tokens", 3}, {"total_tokens", 5}}}};
  return "data: " + Json{{"type", "response.completed"}, {"response", response}}.dump() + "\n\n";
}

// Waits, without a deadline of its own, until `ready` holds; ctest's time-out bounds it.
void wait_until(const std::function<bool()>& ready) {
  while (!ready()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Each test gets its own folder, fake process and channel, because GoogleTest builds a new fixture
// per test. Constructing the fake also sets the base address in the environment, so it must exist
// before run() sends a request. Cancel marks and the time limit live outside the fixture and have
// to be put back by the tests.
class Streaming : public testing::Test {
 protected:
  // A fatal failure here skips the test body, so no test goes on without a stored key.
  void SetUp() override { ASSERT_TRUE(commands::save_key(app, "sk-test-stream-01")); }
  // The override outlasts the fixture. Left in place, the short limit of one test would cut off
  // streams in the next.
  void TearDown() override { client::override_time_limit_for_tests(std::nullopt); }

  // The three unset options leave no key behind in the request, as the body check in the first
  // test shows.
  commands::TextArgs args() {
    return {"gpt-5.6-sol", Json::array({Json{{"role", "user"}, {"content", "Hi"}}}), std::nullopt, std::nullopt,
            std::nullopt};
  }

  // Blocks until the stream has ended, so a test that wants to stop it must call cancel_stream
  // from another thread, with the same id.
  std::string run(const std::string& id = "question-1") {
    auto result = commands::stream_text(app, args(), id, channel);
    return result ? client::to_json(*result).dump() : result.error().to_json().dump();
  }

  // Each channel message must be an object with "text" as its single key; a second key fails the
  // size check even when the text is right.
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& message : channel->messages()) {
      EXPECT_EQ(message.size(), 1u);
      out.push_back(message["text"].get<std::string>());
    }
    return out;
  }

  // The order of the members matters: app takes its root from temp, so temp is built first.
  // Destruction runs backwards, which ends the fake process before the folder is removed.
  TempDir temp;
  FakeApp app{temp.path()};
  FakeOpenAi fake;
  std::shared_ptr<RecordingChannel> channel = std::make_shared<RecordingChannel>();
};

// The channel has already received "Hel", "lo" and " " when the final response arrives. Its text
// "Hello world" becomes the result, and the part missing from the deltas is not sent to the
// channel afterwards.
TEST_F(Streaming, DeltasGoToTheChannelInOrderAndTheFinalResponseDecides) {
  fake.queue({{"sse", {delta("Hel"), delta("lo"), delta(" "), completed("Hello world")}}, {"request_id", "req_s1"}});
  EXPECT_EQ(run(),
            R"({"text":"Hello world","toolCalls":[],"model":"gpt-5.6-sol","responseId":"resp_s","usage":{"inputTokens":2,"outputTokens":3,"totalTokens":5},"cancelled":false})");
  EXPECT_EQ(texts(), (std::vector<std::string>{"Hel", "lo", " "}));
  const auto request = fake.only_request();
  EXPECT_EQ(request["body"].get<std::string>(),
            R"({"input":[{"role":"user","content":"Hi"}],"model":"gpt-5.6-sol","store":false,"stream":true})");
}

// Nothing is queued, so the fake answers with its built-in stream. The three deltas join to
// exactly the final text.
TEST_F(Streaming, TheFakesOwnStreamWithDoneMarker) {
  EXPECT_EQ(run(),
            R"({"text":"Hello from the fake.","toolCalls":[],"model":"gpt-5.6-sol","responseId":"resp_fake_1","usage":{"inputTokens":11,"outputTokens":5,"totalTokens":16},"cancelled":false})");
  EXPECT_EQ(texts(), (std::vector<std::string>{"Hello", " from", " the fake."}));
}

TEST_F(Streaming, CharactersSplitBetweenChunksArriveWhole) {
  // "é€😀" with every character cut between two chunks.
  const std::string head = "data: {\"type\":\"response.output_text.delta\",\"delta\":\"";
  // The first character is c3 | a9, the second e2 82 | ac, the third f0 9f | 98 | 80. The closing
  // 22 7d 0a 0a is the quote, the brace and the blank line, so the event completes only with the
  // last chunk and yields one delta.
  fake.queue({{"sse", {head, Json{{"hex", "c3"}}, Json{{"hex", "a9e282"}}, Json{{"hex", "acf09f"}}, Json{{"hex", "98"}},
                       Json{{"hex", "80227d0a0a"}}}}});
  const auto outcome = run();
  EXPECT_EQ(texts(), (std::vector<std::string>{"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"}));
  EXPECT_NE(outcome.find(R"("text":"é€😀")"), std::string::npos) << outcome;
}

// All rows share one fake and one channel. Each scenario is queued just before the run that uses
// it, and the channel keeps the deltas of earlier rows, which is why only outcomes are compared
// here.
TEST_F(Streaming, EndingsAndFailures) {
  struct Row {
    const char* name;
    Json scenario;
    std::string outcome;  // exact JSON, or a prefix ending in "*"
  };
  // In last_event_without_blank_line, dropping the last byte of the completed event leaves one
  // newline, so that event stays unread and the outcome is "x", not "final". In
  // broken_after_completed the transport failure wins although a completed event was already sent.
  // In error_answer_body_breaks the status 429 still decides the kind when the body is cut off.
  const Row rows[] = {
      {"crlf_lines", {{"sse", {"data: {\"type\":\"response.output_text.delta\",\"delta\":\"a\"}\r\n\n"}}},
       R"({"text":"a","toolCalls":[],"model":"gpt-5.6-sol","responseId":null,"usage":{"inputTokens":0,"outputTokens":0,"totalTokens":0},"cancelled":false})"},
      {"crlf_separators", {{"sse", {"data: {\"type\":\"response.output_text.delta\",\"delta\":\"a\"}\r\n\r\n"}}},
       R"({"kind":"local","message":"The reply from OpenAI ended before it was finished.","requestId":null,"status":null})"},
      {"last_event_without_blank_line", {{"sse", {delta("x"), completed("final").substr(0, completed("final").size() - 1)}}},
       R"({"text":"x","toolCalls":[],"model":"gpt-5.6-sol","responseId":null,"usage":{"inputTokens":0,"outputTokens":0,"totalTokens":0},"cancelled":false})"},
      {"error_event", {{"sse", {delta("a"), "data: {\"type\":\"error\",\"message\":\"Overloaded.\"}\n\n", delta("b")}}, {"request_id", "req_e"}},
       R"({"kind":"provider","message":"Overloaded.","requestId":"req_e","status":null})"},
      {"failed_event", {{"sse", {"data: {\"type\":\"response.failed\",\"response\":{}}\n\n"}}, {"request_id", "req_f"}},
       R"({"kind":"provider","message":"OpenAI could not finish the reply.","requestId":"req_f","status":null})"},
      {"refusal", {{"sse", {"data: {\"type\":\"response.completed\",\"response\":{\"output\":[{\"type\":\"message\",\"content\":[{\"type\":\"refusal\",\"refusal\":\"No.\"}]}]}}\n\n"}}, {"request_id", "req_r"}},
       R"({"kind":"contentPolicy","message":"No.","requestId":"req_r","status":null})"},
      {"incomplete_partial", {{"sse", {"data: {\"type\":\"response.incomplete\",\"response\":{\"output\":[{\"type\":\"message\",\"content\":[{\"type\":\"output_text\",\"text\":\"Par\"}]}],\"incomplete_details\":{\"reason\":\"max_output_tokens\"}}}\n\n"}}},
       R"({"text":"Par","toolCalls":[],"model":"gpt-5.6-sol","responseId":null,"usage":{"inputTokens":0,"outputTokens":0,"totalTokens":0},"cancelled":false})"},
      {"broken_after_completed", {{"sse", {delta("a"), completed("done")}}, {"end", "break"}},
       R"({"kind":"network","message":"The request to OpenAI failed: *)"},
      {"error_answer_body_breaks", {{"status", 429}, {"json", {{"error", {{"message", "Slow down."}}}}}, {"break_body", true}, {"request_id", "req_q"}},
       R"({"kind":"rateLimit","message":"OpenAI is rate limiting this project. Wait a moment and try again.","requestId":"req_q","status":429})"},
      {"error_answer", {{"status", 401}, {"json", {{"error", {{"message", "Bad key."}}}}}, {"request_id", "req_k"}},
       R"({"kind":"authentication","message":"Bad key.","requestId":"req_k","status":401})"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fake.queue(row.scenario);
    const auto outcome = run();
    // The star is cut off and rfind(prefix, 0) looks at position 0 only, so a result of 0 means
    // the outcome starts with the prefix.
    if (row.outcome.ends_with("*")) {
      EXPECT_EQ(outcome.rfind(row.outcome.substr(0, row.outcome.size() - 1), 0), 0u) << outcome;
    } else {
      EXPECT_EQ(outcome, row.outcome);
    }
    EXPECT_FALSE(client::stream::is_cancelled("question-1"));
  }
}

// The limit of 2000 ms runs out well before the 8 second stall ends. The message still names 120
// seconds because its wording does not follow the override. The delta already sent stays on the
// channel, but the outcome is an error without partial text.
TEST_F(Streaming, StalledStreamTimesOut) {
  client::override_time_limit_for_tests(std::chrono::milliseconds(2000));
  fake.queue({{"sse", {delta("a")}}, {"end", "stall"}, {"stall_seconds", 8}});
  EXPECT_EQ(run(), R"({"kind":"network","message":"OpenAI did not respond within 120 seconds.","requestId":null,"status":null})");
  EXPECT_EQ(texts(), (std::vector<std::string>{"a"}));
}

TEST_F(Streaming, StopWhileTheServiceSendsNothing) {
  fake.queue({{"sse", {delta("one "), delta("two")}}, {"end", "stall"}, {"stall_seconds", 60}});
  // Waiting for both deltas before cancelling makes the partial text exactly "one two". If the
  // stream ended without them, join() below would wait until the time-out of ctest.
  std::thread stopper([this] {
    wait_until([this] { return channel->messages().size() == 2; });
    commands::cancel_stream("question-1");
  });
  const auto outcome = run();
  stopper.join();
  EXPECT_EQ(outcome,
            R"({"text":"one two","toolCalls":[],"model":"gpt-5.6-sol","responseId":null,"usage":{"inputTokens":0,"outputTokens":0,"totalTokens":0},"cancelled":true})");
  // The stream removes its mark on the way out, so the id can be used again.
  EXPECT_FALSE(client::stream::is_cancelled("question-1"));
}

TEST_F(Streaming, StopBeforeTheAnswerArrives) {
  fake.queue({{"wait_for_release", true}, {"sse", {delta("late")}}});
  std::thread stopper([this] {
    // A mark set before the stream starts would be cleared by it. Waiting until the fake has seen
    // the request puts the cancel after the start and before any answer.
    wait_until([this] { return fake.requests().size() == 1; });
    commands::cancel_stream("question-1");
  });
  const auto outcome = run();
  stopper.join();
  // The fake is let go only after the outcome is in, so the stop cannot have waited for the
  // answer.
  fake.release();
  EXPECT_EQ(outcome,
            R"({"text":"","toolCalls":[],"model":"gpt-5.6-sol","responseId":null,"usage":{"inputTokens":0,"outputTokens":0,"totalTokens":0},"cancelled":true})");
  EXPECT_TRUE(channel->messages().empty());
}

TEST_F(Streaming, EarlierMarksAreClearedAndOtherIdsUntouched) {
  commands::cancel_stream("question-1");  // before the stream starts: cleared by it
  commands::cancel_stream("someone-else");
  EXPECT_NE(run().find(R"("cancelled":false)"), std::string::npos);
  EXPECT_TRUE(client::stream::is_cancelled("someone-else"));
  // This mark belongs to no stream that would clear it, so the test has to remove it itself.
  client::stream::forget("someone-else");
}

}  // namespace
