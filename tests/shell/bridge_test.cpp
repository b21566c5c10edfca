/*
 * Covers how calls are answered and routed: an outcome becomes reply JSON, a channel reference
 * string becomes an id, and a named operation is checked and then run. The router consults the
 * access list before it looks for the operation, and it answers through the callback once whether
 * the call succeeds, is refused or throws. Replies are parsed before they are compared, except
 * where the exact text matters.
 */
#include "bridge.hpp"

#include <gtest/gtest.h>

#include "lib/bridge/encoded_json.hpp"
#include "page_delivery.hpp"

namespace plumea::shell {
namespace {

TEST(Bridge, ReplyCarriesTheIdAndTheValueOrTheErrorUnwrapped) {
  EXPECT_EQ(Json::parse(reply_text(7, Outcome(Json{{"a", 1}}))), (Json{{"id", 7}, {"ok", true}, {"value", {{"a", 1}}}}));
  EXPECT_EQ(Json::parse(reply_text(8, tl::unexpected<Json>("Command x not found"))),
            (Json{{"id", 8}, {"ok", false}, {"value", "Command x not found"}}));
  // An error that is already an object goes into value as it is, null fields included, and is not
  // turned into a string or wrapped again.
  const Json error_object = {{"kind", "local"}, {"message", "m"}, {"requestId", nullptr}, {"status", nullptr}};
  EXPECT_EQ(Json::parse(reply_text(9, tl::unexpected<Json>(error_object)))["value"], error_object);
}

TEST(Bridge, ReplyTextSurvivesInvalidUtf8) {
  // The byte FF cannot occur in UTF-8, so it is written as U+FFFD (EF BF BD) and the reply stays
  // valid. The literal is split because b would otherwise be read as another hex digit of the
  // escape.
  const auto text = reply_text(1, Outcome(Json(std::string("a\xFF" "b"))));
  EXPECT_EQ(Json::parse(text)["value"], "a\xEF\xBF\xBD" "b");
}

TEST(Bridge, AnEncodedReplyValueIsWrittenAsItsOwnText) {
  // Compared as text because the encoded array must appear in the reply without quotes or escapes.
  // Treated as an ordinary string, it would arrive as quoted text.
  const auto text = reply_text(3, Outcome(plumea_lib::bridge::encoded_json(R"([{"id":"l:t","state":"scheduled"}])")));
  EXPECT_EQ(text, R"({"id":3,"ok":true,"value":[{"id":"l:t","state":"scheduled"}]})");
}

TEST(Channels, ReferencesAreThePrefixAndADecimalId) {
  EXPECT_EQ(parse_channel_reference("plumea-channel:17"), 17u);
  EXPECT_EQ(parse_channel_reference("plumea-channel:0"), 0u);
  // Everything after the prefix must be digits that fit the id type, so an empty id, a sign, a
  // trailing letter and a number beyond 64 bits are all refused. The prefix is case-sensitive.
  for (const char* bad : {"plumea-channel:", "plumea-channel:-1", "plumea-channel:+1", "plumea-channel:1a",
                          "plumea-channel:99999999999999999999999", "channel:7", "nope", "Plumea-channel:1"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(parse_channel_reference(bad), std::nullopt);
  }
}

}  // namespace
}  // namespace plumea::shell

#include "shell_ops_router.hpp"

namespace plumea::shell {
namespace {

class NoApp final : public plumea_lib::AppHandle {
 public:
  plumea_lib::Result<std::filesystem::path> user_dir(plumea_lib::UserDir) const override { return plumea_lib::fail("none"); }
  void emit(std::string_view, Json) override {}
  void notify(std::string, std::string) override {}
  void allow_directory(const std::filesystem::path&, bool) override {}
  bool is_path_allowed(const std::filesystem::path&) const override { return false; }
  bool was_chosen_by_user(const std::filesystem::path&) const override { return false; }
  plumea_lib::Result<std::shared_ptr<plumea_lib::Channel>> open_channel(std::string_view) override {
    return plumea_lib::fail("none");
  }
  void request_exit(int) override {}
};

TEST(ShellOpsRouter, AccessListFirstThenTheOperation) {
  ShellOps ops;
  ops.add("shell.app.get_name", [](const Json&, plumea_lib::AppHandle&, Responder respond) { respond(Json("Plumea")); });
  ops.add("shell.fs.throws", [](const Json&, plumea_lib::AppHandle&, Responder) { throw std::runtime_error("boom"); });
  ops.add("shell.window.set_title", [](const Json&, plumea_lib::AppHandle&, Responder respond) { respond(Json()); });
  ShellOpsRouter router(allow_list_check({"shell.app.get_name", "shell.fs.throws", "shell.path.join"}), ops);
  NoApp app;

  // shell.path.join is allowed but has no operation, so it is "not found". shell.automation.emit
  // has neither permission nor operation and gets the ACL text, which shows that the list is
  // checked first. Names are compared exactly: a trailing space is enough to be refused.
  const std::vector<std::pair<std::string, Outcome>> cases = {
      {"shell.app.get_name", Outcome(Json("Plumea"))},
      {"shell.path.join", tl::unexpected<Json>("Command shell.path.join not found")},
      {"shell.window.set_title", tl::unexpected<Json>("Command shell.window.set_title not allowed by ACL")},
      {"shell.app.get_name ", tl::unexpected<Json>("Command shell.app.get_name  not allowed by ACL")},
      {"shell.fs.throws", tl::unexpected<Json>("Command shell.fs.throws failed: boom")},
      {"shell.automation.emit", tl::unexpected<Json>("Command shell.automation.emit not allowed by ACL")},
  };
  for (const auto& [name, expected] : cases) {
    SCOPED_TRACE(name);
    // The comparison sits inside the callback, so without this count a router that never answered
    // would pass.
    int answers = 0;
    router.call(name, Json::object(), app, [&](Outcome outcome) {
      ++answers;
      EXPECT_EQ(outcome, expected);
    });
    EXPECT_EQ(answers, 1);
  }
}

}  // namespace
}  // namespace plumea::shell
