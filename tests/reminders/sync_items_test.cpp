/*
 * Checks how read_sync_items turns a parsed JSON value into a list of SyncReminderItem, or into
 * one error text for the whole argument. Most cases take one well-formed item, swap a fragment of
 * its text, and compare the item count or the exact error. The last two tests compare the items
 * field by field, and run the reader through bridge::Args to see how its error is wrapped.
 */
#include "reminders/sync_items.hpp"

#include <gtest/gtest.h>

#include "lib/bridge/args.hpp"

namespace plumea_lib::reminders {
namespace {

// Callers of item_with match fragments of this text byte for byte, so a change in spacing, key
// order or values here breaks their searches.
constexpr auto good = R"({"listId":"l","listTitle":"L","listDate":"2025-06-01","taskId":"t","taskTitle":"T",)"
                      R"("taskTime":"09:30","checked":false,"reminderEnabled":true})";

// Replaces the first match of `from`. A fragment that does not occur throws, because the case
// would otherwise run on the unchanged item and test nothing.
std::string item_with(std::string_view from, std::string_view to) {
  std::string text = good;
  const auto at = text.find(from);
  if (at == std::string::npos) throw std::invalid_argument(std::string(from));
  text.replace(at, from.size(), to);
  return text;
}

struct ItemsCase {
  const char* name;
  std::string items;   // the `items` value
  std::string error = {};  // empty when accepted
  // Compared only when `error` is empty, so refusing cases leave it at 0.
  std::size_t count = 0;
};
// Names the case in test listings (gtest would print its bytes).
void PrintTo(const ItemsCase& c, std::ostream* os) { *os << c.name; }

class SyncItemsReading : public ::testing::TestWithParam<ItemsCase> {};

TEST_P(SyncItemsReading, ReadsAllOrRefusesTheWholeArgument) {
  const auto& c = GetParam();
  auto read = read_sync_items(Json::parse(c.items));
  if (c.error.empty()) {
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->size(), c.count);
  } else {
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), c.error);
  }
}

// Several cases pin which error wins when an item has more than one. With `taskTime` and `checked`
// both gone, the message names `taskTime`. A text in `checked` is reported although `listId` is
// missing too, and a 0 in `checked` is reported although a null title stands earlier in the text.
// One bad element among good ones refuses the whole list. Dates, times and ids are not checked for
// form: "someday" and an empty time both pass.
INSTANTIATE_TEST_SUITE_P(
    Cases, SyncItemsReading,
    ::testing::Values(
        ItemsCase{"empty", "[]", "", 0},
        ItemsCase{"odd_texts_accepted",
                  "[" + item_with(R"("taskTime":"09:30")", R"("taskTime":"")") + "," +
                      item_with(R"("listDate":"2025-06-01")", R"("listDate":"someday")") + "," +
                      item_with(R"("listId":"l")", R"("listId":"a:b")") + "]",
                  "", 3},
        ItemsCase{"extra_members_ignored", "[" + item_with(R"("listId":"l")", R"("subItems":[1],"id":5,"listId":"l")") + "]",
                  "", 1},
        ItemsCase{"positional_eight", R"([["l","L","2025-06-01","t","T","09:30",false,true]])", "", 1},
        ItemsCase{"not_an_array", R"({"a":1})", "invalid type: a map, expected a sequence"},
        ItemsCase{"element_neither", "[5]", "invalid type: integer `5`, expected struct SyncReminderItem"},
        ItemsCase{"missing_reminder_enabled", "[" + item_with(R"(,"reminderEnabled":true)", "") + "]",
                  "missing field `reminderEnabled`"},
        ItemsCase{"missing_time_and_checked_names_time",
                  "[" + item_with(R"("taskTime":"09:30","checked":false,)", "") + "]", "missing field `taskTime`"},
        ItemsCase{"empty_object", "[{}]", "missing field `listId`"},
        ItemsCase{"type_error_before_missing",
                  R"([{"checked":"true","listTitle":"L","listDate":"d","taskId":"t","taskTitle":"T","taskTime":"",)"
                  R"("reminderEnabled":true}])",
                  "invalid type: string \"true\", expected a boolean"},
        ItemsCase{"checked_before_null_title",
                  "[" + item_with(R"("taskTitle":"T","taskTime":"09:30","checked":false)",
                                  R"("taskTitle":null,"taskTime":"09:30","checked":0)") + "]",
                  "invalid type: integer `0`, expected a boolean"},
        ItemsCase{"capital_key_skipped", "[" + item_with(R"("listId")", R"("ListId")") + "]", "missing field `listId`"},
        ItemsCase{"null_text", "[" + item_with(R"("taskTitle":"T")", R"("taskTitle":null)") + "]",
                  "invalid type: null, expected a string"},
        ItemsCase{"positional_seven", R"([["l","L","2025-06-01","t","T","09:30",false]])",
                  "invalid length 7, expected struct SyncReminderItem with 8 elements"},
        ItemsCase{"positional_nine", R"([["l","L","2025-06-01","t","T","09:30",false,true,1]])",
                  "invalid length 9, expected fewer elements in array"},
        ItemsCase{"positional_wrong_type_at_once", R"([["l",2]])", "invalid type: integer `2`, expected a string"},
        ItemsCase{"second_of_three_bad", std::string("[") + good + ",[]," + good + "]",
                  "invalid length 0, expected struct SyncReminderItem with 8 elements"}),
    [](const auto& info) { return std::string(info.param.name); });

// The positional form has no keys, so the order of values decides the fields. The two flags differ
// within each item, which would expose a swap, and the stray spaces show that nothing is trimmed.
TEST(SyncItemsReading, KeepsOrderAndTextsExactly) {
  auto read = read_sync_items(Json::parse(
      R"([["a"," A ","2025-06-01 ","1","x","",true,false],["b","B","d","2","y","7:05",false,true]])"));
  ASSERT_TRUE(read);
  ASSERT_EQ(read->size(), 2u);
  EXPECT_EQ((*read)[0], (SyncReminderItem{"a", " A ", "2025-06-01 ", "1", "x", "", true, false}));
  EXPECT_EQ((*read)[1], (SyncReminderItem{"b", "B", "d", "2", "y", "7:05", false, true}));
}

// The bridge puts the argument and command names in front and keeps the reader's own message
// unchanged after the colon.
TEST(SyncItemsReading, TheBridgeRefusesTheCallWithTheReaderText) {
  bridge::Args args("sync_todo_reminders",
                    Json::parse("{\"items\":[" + item_with(R"("listDate":"2025-06-01",)", "") + "]}"));
  auto read = args.custom<std::vector<SyncReminderItem>>("items", read_sync_items);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), "invalid args `items` for command `sync_todo_reminders`: missing field `listDate`");
}

}  // namespace
}  // namespace plumea_lib::reminders
