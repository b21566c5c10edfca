#pragma once
// Reading a command's page arguments by key, with the refusal texts the page sees.
// Every reader returns the value or the whole refusal text; the first refusal ends
// the call before the handler runs.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "../app_handle.hpp"
#include "../result.hpp"

namespace plumea_lib::bridge {

// The argument payload as the shell hands it over: normally JSON, or raw bytes.
using Bytes = std::vector<std::uint8_t>;
using Payload = std::variant<Json, Bytes>;

// Prefix of channel references in the page binding.
inline constexpr std::string_view channel_prefix = "plumea-channel:";

// "invalid args `{key}` for command `{command}`: {reason}"
std::string argument_refusal(std::string_view command, std::string_view key, std::string_view reason);

// Describes a JSON value's type the way the reader's mismatch texts do ("a string", "null", ...).
std::string describe_json_type(const Json& value);

class Args {
 public:
  Args(std::string command, Payload payload, AppHandle* app = nullptr);

  const std::string& command() const { return m_command; }
  // The application handle of the call (null only in tests that pass none).
  AppHandle* app() const { return m_app; }

  Result<std::string> text(std::string_view key) const;
  Result<std::optional<std::string>> optional_text(std::string_view key) const;
  Result<std::optional<std::uint32_t>> optional_u32(std::string_view key) const;
  Result<Json> json_array(std::string_view key) const;
  Result<std::optional<Json>> optional_json_array(std::string_view key) const;
  Result<std::shared_ptr<Channel>> channel(std::string_view key) const;

  // A required argument read by a custom reader; the reader's error is the mismatch
  // description that goes into the refusal's last part.
  template <class T>
  Result<T> custom(std::string_view key, const std::function<Result<T>(const Json&)>& reader) const {
    auto value = required(key);
    if (!value) return fail(std::move(value).error());
    auto parsed = reader(**value);
    if (!parsed) return fail(argument_refusal(m_command, key, parsed.error()));
    return std::move(*parsed);
  }

 private:
  // The value under `key`, or the missing-key / bytes-payload refusal.
  Result<const Json*> required(std::string_view key) const;
  // The value under `key` when present and not null.
  Result<const Json*> optional(std::string_view key) const;

  std::string m_command;
  Payload m_payload;
  AppHandle* m_app;
};

}  // namespace plumea_lib::bridge
