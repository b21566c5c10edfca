/*
 * Carries out the key, text and image commands on top of the key store, the model lists and the
 * client. The commands that send a prompt check their arguments before they reveal the key, so a
 * bad request fails without the key being revealed. The revealed key stays in a local record until
 * the blocking client call returns and is then overwritten. Plain-message failures pass through
 * local on the way, so callers of these commands get one kind of error record.
 */
#include "commands.hpp"

#include <fmt/format.h>

#include "client/requests.hpp"
#include "client/stream.hpp"
#include "models.hpp"
#include "unicode.hpp"

namespace plumea_lib::openai::commands {

namespace {

// Lifts a plain-message failure into the "local" record.
template <class T>
Result<T, OpenAiError> local(Result<T> result) {
  if (!result) return fail(OpenAiError::local(std::move(result).error()));
  return std::move(*result);
}

// Checks everything before it moves anything out of args; after success the moved members of args
// must not be used again. The input must be a non-empty array of objects: [] and ["hi"] are both
// refused, each with its own message.
Result<client::TextRequest, OpenAiError> prepare_text(TextArgs& args) {
  PLUMEA_TRY(model, local(models::validate(args.model, models::TEXT_MODELS, "text")));
  if (!args.input.is_array() || args.input.empty()) {
    return fail(OpenAiError::local("There is nothing to send to OpenAI."));
  }
  for (const auto& item : args.input) {
    if (!item.is_object()) return fail(OpenAiError::local("The conversation could not be prepared for OpenAI."));
  }
  client::TextRequest request;
  request.model = std::move(model);
  request.input = std::move(args.input);
  request.instructions = std::move(args.instructions);
  // Absent tools become an empty array, so the request holds an array either way.
  request.tools = args.tools ? std::move(*args.tools) : Json::array();
  request.max_output_tokens = args.max_output_tokens;
  return request;
}

// Overwrites the revealed key before its memory is released.
struct RevealedKey {
  std::string text;
  // Declaring a destructor suppresses the implicit move operations, so passing the record on
  // copies the text, and each copy overwrites its own when it ends.
  ~RevealedKey() { std::fill(text.begin(), text.end(), '\0'); }
};

Result<RevealedKey, OpenAiError> reveal(const secrets::KeyStore& store) {
  PLUMEA_TRY(key, local(store.reveal()));
  RevealedKey revealed{std::move(key)};
  std::fill(key.begin(), key.end(), '\0');
  // One saved before keys were bounded is refused before any request is built of it.
  if (revealed.text.size() > secrets::max_key_bytes) {
    return fail(OpenAiError::local(secrets::key_too_long_message(revealed.text.size())));
  }
  return revealed;
}

}  // namespace

Result<secrets::KeyStore> key_store(const AppHandle& app) {
  auto folder = app.user_dir(UserDir::config);
  if (!folder) return fail(fmt::format("Unable to find the app config directory: {}", folder.error()));
  return secrets::KeyStore(std::move(*folder));
}

Result<secrets::KeyStatus> key_status(const AppHandle& app) {
  PLUMEA_TRY(store, key_store(app));
  PLUMEA_TRY(stored, store.read_stored());
  // No stored key is a normal answer here; only a store that cannot be found or read is a failure.
  if (!stored) return secrets::KeyStatus{false, std::nullopt};
  return secrets::KeyStatus{true, std::move(stored->masked)};
}

Result<secrets::KeyStatus> save_key(const AppHandle& app, std::string_view key) {
  PLUMEA_TRY(store, key_store(app));
  return store.save(key);
}

Result<secrets::KeyStatus> delete_key(const AppHandle& app) {
  PLUMEA_TRY(store, key_store(app));
  return store.delete_key();
}

Result<Json, OpenAiError> test_key(const AppHandle& app) {
  PLUMEA_TRY(store, local(key_store(app)));
  PLUMEA_TRY(key, reveal(store));
  PLUMEA_TRY_VOID(client::test_key(key.text));
  return Json{{"ok", true}};
}

Result<client::TextResult, OpenAiError> generate_text(const AppHandle& app, TextArgs args) {
  PLUMEA_TRY(store, local(key_store(app)));
  PLUMEA_TRY(request, prepare_text(args));
  PLUMEA_TRY(key, reveal(store));
  return client::generate_text(key.text, request);
}

Result<client::TextResult, OpenAiError> stream_text(const AppHandle& app, TextArgs args, const std::string& stream_id,
                                                    std::shared_ptr<Channel> on_delta) {
  PLUMEA_TRY(store, local(key_store(app)));
  PLUMEA_TRY(request, prepare_text(args));
  PLUMEA_TRY(key, reveal(store));
  // Blocks until the stream ends, so cancel_stream has to come from another thread, with the same
  // stream_id.
  return client::stream::generate_text_streaming(key.text, request, stream_id, on_delta);
}

// Only sets the mark and returns without waiting; the running stream_text call ends by itself when
// it sees it.
void cancel_stream(std::string_view stream_id) { client::stream::cancel(stream_id); }

Result<client::ImageResult, OpenAiError> generate_image(const AppHandle& app, std::string_view model,
                                                        std::string_view prompt, std::optional<std::string> size,
                                                        std::optional<std::string> quality) {
  PLUMEA_TRY(store, local(key_store(app)));
  PLUMEA_TRY(accepted, local(models::validate(model, models::IMAGE_MODELS, "image")));
  // The trimmed form is what gets sent, so " a cat " goes out as "a cat" and a prompt of spaces
  // alone is refused.
  const auto trimmed_prompt = trim(prompt);
  if (trimmed_prompt.empty()) return fail(OpenAiError::local("Describe the image before generating it."));
  PLUMEA_TRY(key, reveal(store));
  return client::generate_image(
      key.text, client::ImageRequest{std::move(accepted), std::string(trimmed_prompt), std::move(size), std::move(quality)});
}

}  // namespace plumea_lib::openai::commands
