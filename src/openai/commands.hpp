#pragma once
// The AI commands' bodies, free of the bridge: the key commands and `save_image`
// answer a value or a plain message; the four asynchronous commands answer a value
// or an OpenAiError, and turn every plain-message failure of their own steps (key
// store, model check, argument checks, revealing the key) into a "local" record.
// The asynchronous ones block while they wait for the service: run them on a worker
// thread, never on the main thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "client/results.hpp"
#include "errors.hpp"
#include "lib/app_handle.hpp"
#include "lib/result.hpp"
#include "secrets.hpp"

namespace plumea_lib::openai::commands {

Result<secrets::KeyStore> key_store(const AppHandle& app);

Result<secrets::KeyStatus> key_status(const AppHandle& app);
Result<secrets::KeyStatus> save_key(const AppHandle& app, std::string_view key);
Result<secrets::KeyStatus> delete_key(const AppHandle& app);

// The page's arguments of the two text commands.
struct TextArgs {
  std::string model;
  Json input;
  std::optional<std::string> instructions;
  std::optional<Json> tools;
  std::optional<std::uint32_t> max_output_tokens;
};

Result<Json, OpenAiError> test_key(const AppHandle& app);
Result<client::TextResult, OpenAiError> generate_text(const AppHandle& app, TextArgs args);
Result<client::TextResult, OpenAiError> stream_text(const AppHandle& app, TextArgs args, const std::string& stream_id,
                                                    std::shared_ptr<Channel> on_delta);
void cancel_stream(std::string_view stream_id);
Result<client::ImageResult, OpenAiError> generate_image(const AppHandle& app, std::string_view model,
                                                        std::string_view prompt, std::optional<std::string> size,
                                                        std::optional<std::string> quality);

// Writes decoded image bytes to `path`, only inside the page's file-system scope, by
// a temporary file and a rename (a link at the target is replaced, never followed).
// Answers the path as passed.
Result<std::string> save_image(const AppHandle& app, const std::string& path, std::string_view base64);

}  // namespace plumea_lib::openai::commands
