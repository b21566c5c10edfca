/*
 * Checks how `Args` reads single arguments out of a command's payload and how it words its
 * refusals. Each test builds an `Args` from a command name and a payload, calls a typed reader,
 * and looks at a result that holds either the value or a refusal text. The optional readers have
 * two layers: the result tells whether the read was accepted, and the optional inside it whether
 * there was a value.
 */
#include "lib/bridge/args.hpp"

#include <gtest/gtest.h>

namespace plumea_lib::bridge {
namespace {

constexpr auto gen = "openai_generate_text";

struct U32Case {
  const char* name;
  const char* payload;
  std::optional<std::uint32_t> value;  // expected value when accepted
  const char* refusal;                 // expected refusal, or nullptr when accepted
};
// Names the case in test listings (gtest would print its bytes).
void PrintTo(const U32Case& c, std::ostream* os) { *os << c.name; }

class OptionalU32 : public testing::TestWithParam<U32Case> {};

TEST_P(OptionalU32, ReadsOrRefuses) {
  const auto& c = GetParam();
  Args args(gen, Json::parse(c.payload));
  auto read = args.optional_u32("maxOutputTokens");
  // The case's `refusal` decides which half of the result is checked. The ASSERT in either branch
  // ends the test before the half that is not there would be read.
  if (c.refusal) {
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), c.refusal);
  } else {
    ASSERT_TRUE(read) << read.error();
    // Both sides are optionals, so an absent or null key has to give an empty value and not 0.
    EXPECT_EQ(*read, c.value);
  }
}

// The cases sit on both sides of the 32-bit limit: 4294967295 is 2^32 - 1 and is read, one more is
// refused. A string of digits is not converted. The last argument names each test after its case,
// so case names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionalU32,
    testing::Values(
        U32Case{"largest", R"({"maxOutputTokens":4294967295})", 4294967295u, nullptr},
        U32Case{"zero", R"({"maxOutputTokens":0})", 0u, nullptr},
        U32Case{"absent", R"({})", std::nullopt, nullptr},
        U32Case{"null", R"({"maxOutputTokens":null})", std::nullopt, nullptr},
        U32Case{"too_large", R"({"maxOutputTokens":4294967296})", std::nullopt,
                "invalid args `maxOutputTokens` for command `openai_generate_text`: invalid value: integer "
                "`4294967296`, expected u32"},
        U32Case{"negative", R"({"maxOutputTokens":-1})", std::nullopt,
                "invalid args `maxOutputTokens` for command `openai_generate_text`: invalid value: integer `-1`, "
                "expected u32"},
        U32Case{"fraction", R"({"maxOutputTokens":1.5})", std::nullopt,
                "invalid args `maxOutputTokens` for command `openai_generate_text`: invalid type: floating point "
                "`1.5`, expected u32"},
        U32Case{"string", R"({"maxOutputTokens":"5"})", std::nullopt,
                "invalid args `maxOutputTokens` for command `openai_generate_text`: invalid type: string \"5\", "
                "expected u32"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Args, MissingRequiredKeyNamesKeyAndCommand) {
  Args args("approve_workspace", Json::object());
  auto read = args.text("path");
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(),
            "invalid args `path` for command `approve_workspace`: command approve_workspace missing required key path");
}

TEST(Args, PayloadThatIsNotAnObjectHasNoKeys) {
  Args args("approve_workspace", Json::array({"x"}));
  EXPECT_FALSE(args.text("path"));
  auto optional = args.optional_text("path");
  ASSERT_TRUE(optional);
  // Accepted but empty: an array has no keys, so the key counts as absent, which the required
  // reader refuses and the optional one allows.
  EXPECT_FALSE(*optional);
}

TEST(Args, TextRefusesNumbersBooleansAndNull) {
  for (const char* payload : {R"({"relativePath":5})", R"({"relativePath":true})", R"({"relativePath":null})"}) {
    SCOPED_TRACE(payload);
    Args args("write_workspace_note", Json::parse(payload));
    auto read = args.text("relativePath");
    ASSERT_FALSE(read);
    // Only the opening is compared, so the rest of the wording may differ between the three
    // payloads.
    EXPECT_TRUE(read.error().starts_with("invalid args `relativePath` for command `write_workspace_note`: invalid type"))
        << read.error();
  }
}

TEST(Args, OptionalTextTreatsNullAndAbsentAlike) {
  for (const char* payload : {R"({"expectedRevision":null})", R"({})"}) {
    Args args("write_workspace_note", Json::parse(payload));
    auto read = args.optional_text("expectedRevision");
    ASSERT_TRUE(read);
    EXPECT_FALSE(*read);
  }
}

// Unlike the array payload above, bytes are refused even by an optional reader, so a caller cannot
// mistake them for a missing key.
TEST(Args, BytesPayloadRefusesEveryArgument) {
  Args args("approve_workspace", Bytes{1, 2, 3});
  auto read = args.optional_text("path");
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(),
            "invalid args `path` for command `approve_workspace`: command approve_workspace expected a value for key "
            "path but the IPC call used a bytes payload");
}

// A string in the wrong format gets a refusal of its own, without the command's name or the key. A
// missing channel key, tested next, gets the usual argument refusal.
TEST(Args, ChannelThatIsNotAReferenceIsRefused) {
  Args args("openai_stream_text", Json::parse(R"({"onDelta":"hello"})"));
  auto read = args.channel("onDelta");
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), "invalid channel value `hello`, expected a string in the `plumea-channel:ID` format");
}

TEST(Args, MissingChannelIsAnArgumentRefusal) {
  Args args("openai_stream_text", Json::object());
  auto read = args.channel("onDelta");
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(),
            "invalid args `onDelta` for command `openai_stream_text`: command openai_stream_text missing required key "
            "onDelta");
}

}  // namespace
}  // namespace plumea_lib::bridge
