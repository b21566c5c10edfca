/*
 * Checks how the text of a bridge call is decoded, and above all how unreadable text is refused.
 * `decode_message` gives either a call with its id, name and args, or an error with an id and a
 * refusal text, so the answer can still be matched to its call. How much a refusal can name
 * depends on what was readable before the failure. The last tests call `json::parse_bounded_value`
 * directly, for its depth limit and its agreement with the JSON library.
 */
#include "lib/bridge/message.hpp"

#include <gtest/gtest.h>

#include "lib/json/bounded_parse.hpp"

namespace plumea_lib::bridge {
namespace {

// Wraps `inner` in `depth` arrays and closes every bracket, so depth is the only ground for a
// refusal: nested(2) is [[0]].
std::string nested(std::size_t depth, std::string_view inner = "0") {
  return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

struct HostileCase {
  const char* name;
  // A std::string and not a C string, because one case holds a NUL byte that would end a C string
  // early.
  std::string text;
  // Null when the message gives no readable id.
  Json id;              // the id the answer must carry
  const char* refusal;  // the whole refusal text
};

// Cases show by their name, not as a dump of the struct's bytes.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileMessage : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileMessage, IsRefusedWithTheCallsIdAndName) {
  const auto& c = GetParam();
  auto decoded = decode_message(c.text);
  // The streamed text is evaluated only when the assertion fails, which is when there is a decoded
  // call to take the name from.
  ASSERT_FALSE(decoded) << "taken as a call to " << decoded->name;
  EXPECT_EQ(decoded.error().id, c.id);
  EXPECT_EQ(decoded.error().refusal, c.refusal);
}

// These 49 bytes count towards the position in the refusal. With the args appended, the closing
// quote of `contents` is byte 87, where the missing second half of the pair is noticed.
const std::string write_call = R"({"id":7,"name":"shell.fs.write_text_file","args":)";
const std::string deep = nested(100'000);

// Positions count bytes from 1. A lone low surrogate is reported at the last digit of its escape,
// a high one at the byte after it. Text that ends too soon is reported one past its end: the
// truncated case has 47 bytes and says 48. A refusal names the key being read, or `args` when that
// key is itself unreadable. When the command's name is broken it gives the call's id instead, and
// when neither is known it says only that the message could not be read.
INSTANTIATE_TEST_SUITE_P(
    Table, HostileMessage,
    testing::Values(
        HostileCase{"lone_high_surrogate_in_contents",
                    write_call + R"({"path":"/w/a.md","contents":"x\ud83d"}})", 7,
                    "invalid args `contents` for command `shell.fs.write_text_file`: a text holds an unpaired "
                    "surrogate (at byte 87)"},
        HostileCase{"lone_low_surrogate_in_relative_path",
                    R"({"id":8,"name":"write_workspace_note","args":{"relativePath":"\udc00.md","contents":""}})", 8,
                    "invalid args `relativePath` for command `write_workspace_note`: a text holds an unpaired "
                    "surrogate (at byte 68)"},
        HostileCase{"surrogate_pair_reversed_in_new_name",
                    R"({"id":9,"name":"rename_workspace_entry","args":{"relativePath":"a.md","newName":"\ude00\ud83d"}})",
                    9,
                    "invalid args `newName` for command `rename_workspace_entry`: a text holds an unpaired "
                    "surrogate (at byte 87)"},
        HostileCase{"surrogate_in_a_key", R"({"id":10,"name":"forget_workspace","args":{"\ud800":1}})", 10,
                    "invalid args `args` for command `forget_workspace`: a text holds an unpaired surrogate (at "
                    "byte 51)"},
        HostileCase{"number_out_of_range", R"({"id":11,"name":"openai_generate_text","args":{"maxOutputTokens":1e400}})",
                    11, "invalid args `maxOutputTokens` for command `openai_generate_text`: a number is out of range"},
        HostileCase{"negative_number_out_of_range", R"({"id":12,"name":"x","args":-1e400})", 12,
                    "invalid args `args` for command `x`: a number is out of range"},
        HostileCase{"deep_args", R"({"id":13,"name":"sync_todo_reminders","args":)" + deep + "}", 13,
                    "invalid args `args` for command `sync_todo_reminders`: the value is nested deeper than 128 "
                    "levels"},
        HostileCase{"deep_field", R"({"id":14,"name":"sync_todo_reminders","args":{"items":)" + deep + "}}", 14,
                    "invalid args `items` for command `sync_todo_reminders`: the value is nested deeper than 128 "
                    "levels"},
        HostileCase{"deep_id_before_the_name", R"({"id":)" + deep + R"(,"name":"forget_workspace"})", Json(),
                    "invalid args: the bridge message could not be read: the value is nested deeper than 128 "
                    "levels"},
        HostileCase{"deep_id_after_the_name", R"({"name":"forget_workspace","id":)" + deep + "}", Json(),
                    "invalid args `id` for command `forget_workspace`: the value is nested deeper than 128 levels"},
        HostileCase{"deep_objects", R"({"id":15,"name":"x","args":)" + [] {
                      // Builds 50'000 objects, each inside the key `a` of the one before, and
                      // closes them with as many braces. Objects count towards the depth limit as
                      // arrays do, and the refusal names `a`, the key in hand when the limit is
                      // passed.
                      std::string text;
                      for (int i = 0; i < 50'000; ++i) text += R"({"a":)";
                      return text + "1" + std::string(50'000, '}');
                    }() + "}",
                    15, "invalid args `a` for command `x`: the value is nested deeper than 128 levels"},
        HostileCase{"surrogate_in_the_name", R"({"id":16,"name":"forget\udfff","args":{}})", 16,
                    "invalid args for call 16: a text holds an unpaired surrogate (at byte 29)"},
        HostileCase{"truncated", R"({"id":17,"name":"forget_workspace","args":{"a":)", 17,
                    "invalid args `a` for command `forget_workspace`: the text is not valid JSON (at byte 48)"},
        HostileCase{"trailing_text", R"({"id":18,"name":"forget_workspace"} x)", 18,
                    "invalid args `args` for command `forget_workspace`: the text is not valid JSON (at byte 37)"},
        HostileCase{"not_json", "hello", Json(),
                    "invalid args: the bridge message could not be read: the text is not valid JSON (at byte 1)"},
        HostileCase{"not_an_object", "[1,2]", Json(), "bridge messages must be a JSON object with a command name"},
        HostileCase{"name_not_text", R"({"id":19,"name":5})", 19,
                    "bridge messages must be a JSON object with a command name"},
        HostileCase{"no_name", R"({"id":20,"args":{}})", 20,
                    "bridge messages must be a JSON object with a command name"},
        HostileCase{"empty", "", Json(),
                    "invalid args: the bridge message could not be read: the text is not valid JSON (at byte 1)"},
        HostileCase{"nul_inside_a_text", std::string(R"({"id":21,"name":"x","args":{"p":"a)") + '\0' + "\"}}", 21,
                    "invalid args `p` for command `x`: the text is not valid JSON (at byte 35)"},
        HostileCase{"invalid_utf8_inside_a_text", R"({"id":22,"name":"x","args":{"p":"a)" "\xff" R"("}})", 22,
                    "invalid args `p` for command `x`: the text is not valid JSON (at byte 35)"}),
    [](const testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

TEST(DecodeMessage, TakesAWellFormedCall) {
  // The two escapes are a surrogate pair in the right order and join to U+1F600, whose UTF-8 form
  // is the F0 9F 98 80 expected below.
  auto decoded = decode_message(R"({"id":3,"name":"shell.fs.exists","args":{"path":"/w/\ud83d\ude00.md"}})");
  ASSERT_TRUE(decoded) << decoded.error().refusal;
  EXPECT_EQ(decoded->id, 3);
  EXPECT_EQ(decoded->name, "shell.fs.exists");
  EXPECT_EQ(decoded->args, (Json{{"path", "/w/\xF0\x9F\x98\x80.md"}}));
}

// A call without `args` is accepted and carries an empty object, not null, so its arguments read
// as missing keys.
TEST(DecodeMessage, ArgsDefaultToAnEmptyObject) {
  auto decoded = decode_message(R"({"id":4,"name":"forget_workspace"})");
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->args, Json::object());
}

TEST(DecodeMessage, NestingUpToTheLimitIsRead) {
  // The args value is the message's second level, so it may hold 127 more.
  auto at_limit = decode_message(R"({"id":5,"name":"x","args":)" + nested(json::max_depth - 1) + "}");
  // The message object and 127 arrays make 128 levels, and the limit itself is still accepted. The
  // 0 in the middle adds no level.
  ASSERT_TRUE(at_limit) << at_limit.error().refusal;
  // One array more makes 129 levels and is refused.
  EXPECT_FALSE(decode_message(R"({"id":5,"name":"x","args":)" + nested(json::max_depth) + "}"));
}

TEST(BoundedParse, RefusesDepthWithoutTouchingTheStack) {
  // Far past what a recursive copy could survive on any thread.
  auto value = json::parse_bounded_value(nested(2'000'000));
  ASSERT_FALSE(value);
  // This parser is given a bare value, so its text has no id, command or key. The same words end
  // the depth refusals of `decode_message` above.
  EXPECT_EQ(value.error(), "the value is nested deeper than 128 levels");
}

// `Json::parse` is the reference here: the bounded parser may refuse more, but what it accepts
// must come out equal. The samples include an escape, a null inside nested values, white space
// around an object, and 18446744073709551615, which is 2^64 - 1, the largest unsigned 64-bit
// number.
TEST(BoundedParse, ReadsWhatTheLibraryReads) {
  for (const char* text : {"null", "true", "-0", "1.5e300", "\"\\u00e9\"", R"({"a":[1,{"b":null}],"c":"d"})", "[]",
                           " {\"k\" : 18446744073709551615 } "}) {
    SCOPED_TRACE(text);
    auto value = json::parse_bounded_value(text);
    ASSERT_TRUE(value) << value.error();
    EXPECT_EQ(*value, Json::parse(text));
  }
}

}  // namespace
}  // namespace plumea_lib::bridge
