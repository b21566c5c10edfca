/*
 * Parses JSON in a single pass that builds the value, limits its nesting and remembers where it is
 * in the top-level object. The library's parser calls the builder for each token, and the builder
 * notes depth, keys and salvage before passing the token to the library's DOM builder. Returning
 * false from a callback stops the parse. The first failure is recorded with its position in the
 * object, and parse_bounded then hands out either the whole value or that failure, with the
 * salvage beside it.
 */
#include "bounded_parse.hpp"

#include <fmt/format.h>

namespace plumea_lib::json {

namespace {

using DomBuilder = nlohmann::detail::json_sax_dom_parser<Json>;

// Builds the value through the library's own builder while counting depth and keeping
// track of where in the top-level object the reader is.
class BoundedBuilder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  BoundedBuilder(Json& result, std::size_t limit) : m_dom(result, /*allow_exceptions=*/false), m_limit(limit) {}

  bool null() {
    // In {"id":7,"args":{"id":9}} the 7 is read at depth 1 and kept, while the 9 arrives at depth
    // 2 and is ignored. In a top-level array the depth is also 1, but no key is set, so nothing
    // matches.
    if (at_top("id")) m_salvage.id = nullptr;
    return m_dom.null();
  }
  bool boolean(bool value) { return m_dom.boolean(value); }
  bool number_integer(number_integer_t value) {
    if (at_top("id")) m_salvage.id = value;
    return m_dom.number_integer(value);
  }
  bool number_unsigned(number_unsigned_t value) {
    if (at_top("id")) m_salvage.id = value;
    return m_dom.number_unsigned(value);
  }
  bool number_float(number_float_t value, const string_t& text) {
    if (at_top("id")) m_salvage.id = value;
    return m_dom.number_float(value, text);
  }
  bool string(string_t& value) {
    if (at_top("id")) m_salvage.id = value;
    if (at_top("name")) m_salvage.name = value;
    return m_dom.string(value);
  }
  bool binary(binary_t& value) { return m_dom.binary(value); }

  // A refused level never reaches the DOM builder, because the && stops first.
  bool start_object(std::size_t size) { return open() && m_dom.start_object(size); }
  bool start_array(std::size_t size) { return open() && m_dom.start_array(size); }
  bool end_object() {
    close();
    return m_dom.end_object();
  }
  bool end_array() {
    close();
    return m_dom.end_array();
  }
  bool key(string_t& name) {
    if (m_depth == 1) {
      m_top_key = name;
      // A new top-level member starts with no nested key, so a failure in it is not blamed on the
      // previous member's contents.
      m_second_key.reset();
    } else if (m_depth == 2) {
      m_second_key = name;
    }
    return m_dom.key(name);
  }

  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) {
    // The library's id 406 means a number too large to represent, such as 1e999. Unpaired
    // surrogates share their id with other syntax errors, so only the message text tells them
    // apart.
    if (error.id == 406) {
      fail_with("a number is out of range");
    } else if (std::string_view(error.what()).find("surrogate") != std::string_view::npos) {
      fail_with(fmt::format("a text holds an unpaired surrogate (at byte {})", position));
    } else {
      fail_with(fmt::format("the text is not valid JSON (at byte {})", position));
    }
    return false;
  }

  const std::optional<ParseFailure>& failure() const { return m_failure; }
  Salvage& salvage() { return m_salvage; }

 private:
  // A scalar member of the top-level object, read before anything nested under it.
  bool at_top(std::string_view key) const { return m_depth == 1 && m_top_key == key; }

  bool open() {
    // The depth is raised before the test: with a limit of 128, the 128th open bracket passes and
    // the 129th is refused.
    if (++m_depth > m_limit) {
      fail_with(fmt::format("the value is nested deeper than {} levels", m_limit));
      return false;
    }
    return true;
  }

  void close() {
    // The keys are cleared according to the depth being left, so this has to come before the
    // decrement.
    if (m_depth == 2) m_second_key.reset();
    if (m_depth == 1) m_top_key.reset();
    --m_depth;
  }

  void fail_with(std::string reason) {
    // The first failure stands; a later one would describe a consequence, not the cause.
    if (m_failure) return;
    m_failure = ParseFailure{std::move(reason), m_depth >= 1 ? m_top_key : std::nullopt,
                             m_depth >= 2 ? m_second_key : std::nullopt};
  }

  DomBuilder m_dom;
  std::size_t m_limit;
  std::size_t m_depth = 0;
  std::optional<std::string> m_top_key;
  std::optional<std::string> m_second_key;
  std::optional<ParseFailure> m_failure;
  Salvage m_salvage;
};

}  // namespace

ParseOutcome parse_bounded(std::string_view text, std::size_t depth_limit) {
  // The builder writes into result by reference, so result has to be declared first and outlive
  // it.
  Json result;
  BoundedBuilder builder(result, depth_limit);
  const bool done = Json::sax_parse(text, &builder, nlohmann::detail::input_format_t::json, /*strict=*/true);
  ParseOutcome outcome{Json(), std::move(builder.salvage())};
  // On failure result may be half built, so it is dropped and only the failure goes out.
  if (done && !builder.failure()) {
    outcome.value = std::move(result);
  } else {
    outcome.value = fail(builder.failure().value_or(ParseFailure{"the text is not valid JSON", {}, {}}));
  }
  return outcome;
}

Result<Json> parse_bounded_value(std::string_view text, std::size_t depth_limit) {
  auto outcome = parse_bounded(text, depth_limit);
  // Only the reason survives here; the keys and the salvage are dropped.
  if (!outcome.value) return fail(std::move(outcome.value).error().reason);
  return std::move(*outcome.value);
}

}  // namespace plumea_lib::json
