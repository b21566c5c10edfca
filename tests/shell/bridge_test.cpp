#include "bridge.hpp"

#include <gtest/gtest.h>

#include "page_delivery.hpp"

namespace plumea::shell {
namespace {

TEST(Bridge, ReplyCarriesTheIdAndTheValueOrTheErrorUnwrapped) {
  EXPECT_EQ(Json::parse(reply_text(7, Outcome(Json{{"a", 1}}))), (Json{{"id", 7}, {"ok", true}, {"value", {{"a", 1}}}}));
  EXPECT_EQ(Json::parse(reply_text(8, tl::unexpected<Json>("Command x not found"))),
            (Json{{"id", 8}, {"ok", false}, {"value", "Command x not found"}}));
  const Json error_object = {{"kind", "local"}, {"message", "m"}, {"requestId", nullptr}, {"status", nullptr}};
  EXPECT_EQ(Json::parse(reply_text(9, tl::unexpected<Json>(error_object)))["value"], error_object);
}

TEST(Bridge, ReplyTextSurvivesInvalidUtf8) {
  const auto text = reply_text(1, Outcome(Json(std::string("a\xFF" "b"))));
  EXPECT_EQ(Json::parse(text)["value"], "a\xEF\xBF\xBD" "b");
}

TEST(Channels, ReferencesAreThePrefixAndADecimalId) {
  EXPECT_EQ(parse_channel_reference("plumea-channel:17"), 17u);
  EXPECT_EQ(parse_channel_reference("plumea-channel:0"), 0u);
  for (const char* bad : {"plumea-channel:", "plumea-channel:-1", "plumea-channel:+1", "plumea-channel:1a",
                          "plumea-channel:99999999999999999999999", "channel:7", "nope", "Plumea-channel:1"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(parse_channel_reference(bad), std::nullopt);
  }
}

}  // namespace
}  // namespace plumea::shell
