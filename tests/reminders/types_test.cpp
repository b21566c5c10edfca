/*
 * Checks how a TaskReminderRecord is written to JSON text and read back. The writing tests fix the
 * exact output of serialize in both styles, including key order and escaping. The reading tests
 * feed deserialize_record an object or a positional array, mostly made by changing one fragment of
 * a valid record, and compare either the resulting record or the error message. Errors end with a
 * line and column, which the table cases only require to be present and the last two tests check
 * exactly.
 */
#include "reminders/types.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "helpers.hpp"

namespace plumea_lib::reminders {
namespace {

using testing::make_record;

// Sets all optional and descriptive fields except `dismissed_at`, so that the output shows both a
// filled and an absent instant.
TaskReminderRecord delivered_record() {
  TaskReminderRecord r = make_record("l1", "t1", ReminderDeliveryState::delivered, "2025-06-01T07:30:00+00:00");
  r.task_title = "Buy milk";
  r.list_title = "Errands";
  r.date = "2025-06-01";
  r.time = "09:30";
  r.delivered_at = "2025-06-01T07:30:02.250+00:00";
  r.is_overdue_notice = true;
  return r;
}

// An absent instant is written as null and its key is kept. The id joins list and task as `l1:t1`,
// list first.
TEST(RecordWriting, CompactHasEveryKeyInOrderAndNoWhiteSpace) {
  EXPECT_EQ(serialize(delivered_record(), JsonStyle::compact),
            R"({"id":"l1:t1","taskId":"t1","listId":"l1","taskTitle":"Buy milk","listTitle":"Errands",)"
            R"("date":"2025-06-01","time":"09:30","triggerAtUtc":"2025-06-01T07:30:00+00:00","state":"delivered",)"
            R"("deliveredAt":"2025-06-01T07:30:02.250+00:00","dismissedAt":null,"isOverdueNotice":true})");
}

// The titles, date, time and trigger expected here come from the defaults of make_record, so
// changing those defaults means changing this text as well.
TEST(RecordWriting, PrettyIndentsByTwoSpaces) {
  EXPECT_EQ(serialize(make_record("a", "b", ReminderDeliveryState::scheduled), JsonStyle::pretty),
            "{\n"
            "  \"id\": \"a:b\",\n"
            "  \"taskId\": \"b\",\n"
            "  \"listId\": \"a\",\n"
            "  \"taskTitle\": \"Task b\",\n"
            "  \"listTitle\": \"List a\",\n"
            "  \"date\": \"2030-01-01\",\n"
            "  \"time\": \"12:00\",\n"
            "  \"triggerAtUtc\": \"2099-01-01T12:00:00+00:00\",\n"
            "  \"state\": \"scheduled\",\n"
            "  \"deliveredAt\": null,\n"
            "  \"dismissedAt\": null,\n"
            "  \"isOverdueNotice\": false\n"
            "}");
}

TEST(RecordWriting, EscapesOnlyWhatJsonRequiresAndReadsBack) {
  auto record = delivered_record();
  record.task_title = "Say \"hi\"\\ now\n\ttab\x01\x7f";
  record.list_title = "Grüße ✓ 日本";
  const auto compact = serialize(record, JsonStyle::compact);
  // The 0x7f byte sits in a separate ordinary literal because a raw string would keep `\x7f` as
  // four characters.
  EXPECT_NE(compact.find(R"("taskTitle":"Say \"hi\"\\ now\n\ttab\u0001)"
                         "\x7f\""),
            std::string::npos)
      << compact;
  EXPECT_NE(compact.find("\"listTitle\":\"Grüße ✓ 日本\""), std::string::npos) << compact;
  for (auto style : {JsonStyle::compact, JsonStyle::pretty}) {
    auto read = deserialize_record(serialize(record, style));
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, record);
  }
}

TEST(RecordWriting, StateNamesAreLowerCaseNineLetters) {
  const std::vector<std::pair<ReminderDeliveryState, std::string>> names = {
      {ReminderDeliveryState::scheduled, "scheduled"},
      {ReminderDeliveryState::delivered, "delivered"},
      {ReminderDeliveryState::dismissed, "dismissed"},
      {ReminderDeliveryState::cancelled, "cancelled"}};
  for (const auto& [state, name] : names) {
    EXPECT_EQ(state_name(state), name);
    // deserialize_state takes JSON text, so the name has to be wrapped in quotes.
    auto read = deserialize_state("\"" + name + "\"");
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, state);
  }
}

// One record in the object form with one key changed, added or removed.
std::string object_with(std::string_view replace_from, std::string_view replace_to) {
  std::string text =
      R"({"id":"l:t","taskId":"t","listId":"l","taskTitle":"T","listTitle":"L","date":"2025-06-01",)"
      R"("time":"09:30","triggerAtUtc":"2025-06-01T07:30:00+00:00","state":"scheduled","deliveredAt":null,)"
      R"("dismissedAt":null,"isOverdueNotice":false})";
  // An empty search text returns the base record as it is. Without this check, find would match at
  // position 0 and put the replacement in front of the object.
  if (!replace_from.empty()) {
    const auto at = text.find(replace_from);
    // Stops a case whose fragment no longer occurs in the base text, which would otherwise test
    // the unmodified record.
    if (at == std::string::npos) throw std::invalid_argument(std::string(replace_from));
    text.replace(at, replace_from.size(), replace_to);
  }
  return text;
}

// The same values as the base text of object_with, in the order serialize writes the keys. The
// brackets are left out so that callers can append a thirteenth value or cut the last one.
constexpr auto twelve_values =
    R"("l:t","t","l","T","L","2025-06-01","09:30","2025-06-01T07:30:00+00:00","scheduled",null,null,false)";

struct ReadCase {
  const char* name;
  std::string text;
  std::string error;  // the message before " at line", or empty when the record reads
  // Runs only after a successful read. The default does nothing, for cases where reading without
  // an error is enough.
  std::function<void(const TaskReminderRecord&)> check = [](const TaskReminderRecord&) {};
};
// Names the case in test listings (gtest would print its bytes).
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class RecordReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(RecordReading, ReadsOrFailsWithTheFieldMessage) {
  const auto& c = GetParam();
  auto read = deserialize_record(c.text);
  if (c.error.empty()) {
    ASSERT_TRUE(read) << read.error();
    c.check(*read);
    return;
  }
  ASSERT_FALSE(read);
  // Cuts the position off so that the cases need not count columns. If the marker is absent, find
  // returns npos and the whole message is compared, so a missing position is caught only by the
  // next check.
  EXPECT_EQ(read.error().substr(0, read.error().find(" at line ")), c.error);
  EXPECT_NE(read.error().find(" at line "), std::string::npos) << "no position in " << read.error();
}

// Instants are kept as plain text: an empty `deliveredAt` counts as present, and "x" is accepted
// as `triggerAtUtc`. Both optional instants may be left out, but any other missing field is an
// error, and with `id` and `state` both gone the message names `id`. A repeated key fails even
// when its values agree. The state may also be an object with one state name as key and null as
// value, while a second key in it is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordReading,
    ::testing::Values(
        ReadCase{"instants_missing_read_as_absent", object_with(R"("deliveredAt":null,"dismissedAt":null,)", ""), "",
                 [](const TaskReminderRecord& r) {
                   EXPECT_FALSE(r.delivered_at);
                   EXPECT_FALSE(r.dismissed_at);
                   EXPECT_NE(serialize(r, JsonStyle::compact).find(R"("deliveredAt":null,"dismissedAt":null)"),
                             std::string::npos);
                 }},
        ReadCase{"empty_instant_is_present", object_with(R"("deliveredAt":null)", R"("deliveredAt":"")"), "",
                 [](const TaskReminderRecord& r) { EXPECT_EQ(r.delivered_at, std::optional<std::string>("")); }},
        ReadCase{"unknown_key_skipped_and_gone_after_write",
                 object_with(R"("id":"l:t",)", R"("extra":{"deep":[1,{"x":null}]},"id":"l:t",)"), "",
                 [](const TaskReminderRecord& r) {
                   // The skipped key leaves no trace: writing the record again gives exactly the
                   // unmodified base text.
                   EXPECT_EQ(serialize(r, JsonStyle::compact), object_with("", ""));
                 }},
        ReadCase{"keys_in_any_order",
                 R"({"isOverdueNotice":true,"state":"delivered","time":"09:30","date":"2025-06-01","listTitle":"L",)"
                 R"("taskTitle":"T","listId":"l","taskId":"t","id":"l:t","triggerAtUtc":"x","deliveredAt":"y"})",
                 "",
                 [](const TaskReminderRecord& r) {
                   // The first 30 characters are enough to show that output order is fixed, since
                   // the input starts with `isOverdueNotice` and has `id` near its end.
                   EXPECT_EQ(serialize(r, JsonStyle::compact).substr(0, 30), R"({"id":"l:t","taskId":"t","list)");
                   EXPECT_TRUE(r.is_overdue_notice);
                   EXPECT_EQ(r.state, ReminderDeliveryState::delivered);
                 }},
        ReadCase{"state_as_single_key_object",
                 object_with(R"("state":"scheduled")", R"("state":{ "delivered" : null })"), "",
                 [](const TaskReminderRecord& r) {
                   EXPECT_NE(serialize(r, JsonStyle::compact).find(R"("state":"delivered")"), std::string::npos);
                 }},
        ReadCase{"positional_twelve", std::string("[") + twelve_values + "]", "",
                 [](const TaskReminderRecord& r) { EXPECT_EQ(serialize(r, JsonStyle::compact), object_with("", "")); }},
        ReadCase{"missing_flag", object_with(R"(,"isOverdueNotice":false)", ""), "missing field `isOverdueNotice`"},
        ReadCase{"missing_id_and_state_names_id",
                 R"({"taskId":"t","listId":"l","taskTitle":"T","listTitle":"L","date":"d","time":"t",)"
                 R"("triggerAtUtc":"x","isOverdueNotice":false})",
                 "missing field `id`"},
        ReadCase{"duplicate_even_when_equal", object_with(R"("time":"09:30")", R"("time":"09:30","time":"09:30")"),
                 "duplicate field `time`"},
        ReadCase{"null_title", object_with(R"("taskTitle":"T")", R"("taskTitle":null)"),
                 "invalid type: null, expected a string"},
        ReadCase{"flag_as_text", object_with(R"("isOverdueNotice":false)", R"("isOverdueNotice":"true")"),
                 "invalid type: string \"true\", expected a boolean"},
        ReadCase{"instant_as_number", object_with(R"("deliveredAt":null)", R"("deliveredAt":5)"),
                 "invalid type: integer `5`, expected a string"},
        ReadCase{"state_with_capital", object_with(R"("state":"scheduled")", R"("state":"Delivered")"),
                 "unknown variant `Delivered`, expected one of `scheduled`, `delivered`, `dismissed`, `cancelled`"},
        ReadCase{"state_object_with_more", object_with(R"("state":"scheduled")", R"("state":{"delivered":null,"x":1})"),
                 "expected value"},
        ReadCase{"state_as_number", object_with(R"("state":"scheduled")", R"("state":3)"), "expected value"},
        ReadCase{"positional_thirteen", std::string("[") + twelve_values + ",1]", "trailing characters"},
        ReadCase{"not_a_record", "5", "invalid type: integer `5`, expected struct TaskReminderRecord"},
        ReadCase{"text_is_not_a_record", R"("x")", "invalid type: string \"x\", expected struct TaskReminderRecord"}),
    [](const auto& info) { return std::string(info.param.name); });

// Erasing from the last comma drops `,false` and leaves eleven values. The opening bracket is
// column 1, so the values end at column size + 1, and that is the position reported, just before
// the closing bracket.
TEST(RecordReadingPositions, ElevenValuesNameTheCountAndWhereReadingStopped) {
  std::string eleven = twelve_values;
  eleven.erase(eleven.rfind(','));
  auto read = deserialize_record("[" + eleven + "]");
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), fmt::format("invalid length 11, expected struct TaskReminderRecord with 12 elements at "
                                      "line 1 column {}",
                                      eleven.size() + 1));
}

// On the second line two spaces come first and `"id"` fills columns 3 to 6. The position is
// therefore the closing quote of the repeated key, before its value is read.
TEST(RecordReadingPositions, DuplicateOnALaterLine) {
  auto read = deserialize_record("{\"id\":\"a\",\n  \"id\":\"a\"}");
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), "duplicate field `id` at line 2 column 6");
}

}  // namespace
}  // namespace plumea_lib::reminders
