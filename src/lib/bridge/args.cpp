/*
 * Reads named arguments out of a command's payload and turns each problem into a refusal that
 * names the command and the key. The typed readers go through required() or optional(), which
 * settle presence and the payload kind, then check the JSON type themselves. Failures come back as
 * results for the caller to pass on, and a mismatch message describes the value that was found.
 */
#include "args.hpp"

#include <fmt/format.h>

namespace plumea_lib::bridge {

std::string argument_refusal(std::string_view command, std::string_view key, std::string_view reason) {
  return fmt::format("invalid args `{}` for command `{}`: {}", key, command, reason);
}

std::string describe_json_type(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return fmt::format("boolean `{}`", value.get<bool>());
    case Json::value_t::number_integer: return fmt::format("integer `{}`", value.get<std::int64_t>());
    case Json::value_t::number_unsigned: return fmt::format("integer `{}`", value.get<std::uint64_t>());
    // The JSON text keeps the fraction, so 1.0 is reported as `1.0` and not as `1`.
    case Json::value_t::number_float: return fmt::format("floating point `{}`", value.dump());
    // Texts from files may hold bytes that are not UTF-8: the description must not fail on them.
    case Json::value_t::string: return fmt::format("string {}", value.dump(-1, ' ', false, Json::error_handler_t::replace));
    case Json::value_t::array: return "a sequence";
    case Json::value_t::object: return "a map";
    default: return "an unsupported value";
  }
}

namespace {

std::string mismatch(const Json& found, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", describe_json_type(found), expected);
}

}  // namespace

Args::Args(std::string command, Payload payload, AppHandle* app)
    : m_command(std::move(command)), m_payload(std::move(payload)), m_app(app) {}

// Success with a null pointer means the argument is absent; a missing key, a JSON null and a
// payload that is not an object all count as that. A non-null pointer refers into the payload held
// here, so it must not outlive this object. A bytes payload is an error even for an optional
// argument.
Result<const Json*> Args::optional(std::string_view key) const {
  if (std::holds_alternative<Bytes>(m_payload)) {
    return fail(argument_refusal(
        m_command, key,
        fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload", m_command, key)));
  }
  const auto& json = std::get<Json>(m_payload);
  if (!json.is_object()) return nullptr;
  auto it = json.find(key);
  if (it == json.end() || it->is_null()) return nullptr;
  return &*it;
}

// Unlike optional(), a key that is present with a JSON null passes here. The typed reader then
// refuses it by type, for example "invalid type: null, expected a string", instead of calling it
// missing.
Result<const Json*> Args::required(std::string_view key) const {
  if (std::holds_alternative<Json>(m_payload)) {
    const auto& json = std::get<Json>(m_payload);
    if (!json.is_object() || !json.contains(key)) {
      return fail(argument_refusal(m_command, key,
                                   fmt::format("command {} missing required key {}", m_command, key)));
    }
    return &json.find(key).value();
  }
  return optional(key);  // the bytes-payload refusal
}

Result<std::string> Args::text(std::string_view key) const {
  PLUMEA_TRY(value, required(key));
  if (!value->is_string()) return fail(argument_refusal(m_command, key, mismatch(*value, "a string")));
  return value->get<std::string>();
}

Result<std::optional<std::string>> Args::optional_text(std::string_view key) const {
  PLUMEA_TRY(value, optional(key));
  if (!value) return std::optional<std::string>{};
  if (!value->is_string()) return fail(argument_refusal(m_command, key, mismatch(*value, "a string")));
  return std::optional<std::string>{value->get<std::string>()};
}

// Accepts 0 to 4294967295. 4294967296 and -1 have the right type but are out of range, so they
// give "invalid value"; 1.5 or a string gives "invalid type".
Result<std::optional<std::uint32_t>> Args::optional_u32(std::string_view key) const {
  PLUMEA_TRY(value, optional(key));
  if (!value) return std::optional<std::uint32_t>{};
  constexpr std::string_view expected = "u32";
  if (value->is_number_unsigned()) {
    auto n = value->get<std::uint64_t>();
    if (n > 0xFFFF'FFFFull) {
      return fail(argument_refusal(m_command, key,
                                   fmt::format("invalid value: integer `{}`, expected {}", n, expected)));
    }
    return std::optional<std::uint32_t>{static_cast<std::uint32_t>(n)};
  }
  if (value->is_number_integer()) {  // only negative integers land here
    return fail(argument_refusal(
        m_command, key, fmt::format("invalid value: integer `{}`, expected {}", value->get<std::int64_t>(), expected)));
  }
  return fail(argument_refusal(m_command, key, mismatch(*value, expected)));
}

// Checks only that the value is an array and returns a copy; the elements are left for the caller
// to check.
Result<Json> Args::json_array(std::string_view key) const {
  PLUMEA_TRY(value, required(key));
  if (!value->is_array()) return fail(argument_refusal(m_command, key, mismatch(*value, "a sequence")));
  return *value;
}

Result<std::optional<Json>> Args::optional_json_array(std::string_view key) const {
  PLUMEA_TRY(value, optional(key));
  if (!value) return std::optional<Json>{};
  if (!value->is_array()) return fail(argument_refusal(m_command, key, mismatch(*value, "a sequence")));
  return std::optional<Json>{*value};
}

Result<std::shared_ptr<Channel>> Args::channel(std::string_view key) const {
  PLUMEA_TRY(value, required(key));
  if (!value->is_string()) return fail(argument_refusal(m_command, key, mismatch(*value, "a string")));
  const auto reference = value->get<std::string>();
  auto invalid = [&] {
    return fmt::format("invalid channel value `{}`, expected a string in the `{}ID` format", reference,
                       channel_prefix);
  };
  // The prefix is tested before the handle is asked to open anything. A wrong prefix, an absent
  // handle and a failed open all give the same message, so the handle's own reason is not passed
  // on.
  if (!reference.starts_with(channel_prefix) || m_app == nullptr) return fail(invalid());
  auto opened = m_app->open_channel(reference);
  if (!opened) return fail(invalid());
  return std::move(*opened);
}

}  // namespace plumea_lib::bridge
