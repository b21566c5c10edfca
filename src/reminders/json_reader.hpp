#pragma once
// A strict pull reader over JSON text for the reminder store and its records. The
// reader of a record sees every key as it is met, so a key given twice is refused
// (a parsed JSON value would keep only one of them), and the first failure in text
// order ends the reading. Every error carries the line and column where reading stopped.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "lib/result.hpp"

namespace plumea_lib::reminders {

class JsonCursor {
 public:
  explicit JsonCursor(std::string_view text) : m_text(text) {}

  // The next byte after white space (space, tab, line feed, carriage return), not consumed.
  std::optional<char> peek();
  void bump() { ++m_pos; }
  // Consumes `c` when it is the next byte after white space.
  bool eat(char c);

  // `message` with the position where reading stopped.
  std::string error(std::string_view message) const;
  // The same, as a failed result.
  tl::unexpected<std::string> fail(std::string_view message) const { return tl::unexpected(error(message)); }

  // Reads a JSON string (the next value must be one).
  Result<std::string> string();
  // Reads `true` or `false`.
  Result<bool> boolean();
  // Reads `null`.
  Result<void> null();

  struct Number {
    enum class Kind { non_negative, negative, floating } kind;
    std::uint64_t unsigned_value = 0;
    std::int64_t signed_value = 0;
    double floating_value = 0;
  };
  Result<Number> number();

  // Consumes any well-formed value.
  Result<void> skip_value();
  // Consumes the next value and describes it for an invalid-type message
  // ("null", "integer `5`", "string \"x\"", "a sequence", ...).
  Result<std::string> describe_value();
  // "invalid type: {found}, expected {expected}" for the next value.
  tl::unexpected<std::string> invalid_type(std::string_view expected);

  // Only white space may follow.
  Result<void> finish();

  // Nested arrays and objects deeper than this are refused instead of exhausting the stack.
  static constexpr int max_depth = 128;
  Result<void> enter();
  void leave() { --m_depth; }

 private:
  Result<void> literal(std::string_view word);
  Result<void> skip_container(char close);

  std::string_view m_text;
  std::size_t m_pos = 0;
  int m_depth = 0;
};

// The shape of a struct read as a JSON object (keys in any order, unknown keys skipped,
// a repeated key refused) or as a positional array of its fields in declaration order.
struct StructShape {
  std::string_view name;                      // as in "struct {name}"
  std::span<const std::string_view> fields;   // declaration order
  std::span<const bool> may_be_absent;        // per field: absence in the object form reads as null
  // Whether more array elements than fields is "trailing characters" (text readers).
  std::string_view too_long_message = "trailing characters";
};

// Reads one struct; `read_field(i)` reads the value of field `i` at the cursor. In the
// object form `absent(i)` is called for each absent field that may be absent.
Result<void> read_struct(JsonCursor& cursor, const StructShape& shape,
                         const std::function<Result<void>(std::size_t)>& read_field,
                         const std::function<void(std::size_t)>& absent);

}  // namespace plumea_lib::reminders
