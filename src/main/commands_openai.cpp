/*
 * Registers the OpenAI commands as thin adapters between the page's arguments and the functions in
 * openai::commands. A handler reads its arguments, checks that there is an application handle,
 * makes the call and converts the result to a JSON reply or rejection. The first step that fails
 * ends the handler. The handlers capture nothing, so what they need from the call arrives through
 * Args. Key handling, saving an image and cancelling run as sync commands, while testing the key
 * and generating or streaming content run as exchanges.
 */
#include "commands_openai.hpp"

#include "openai/commands.hpp"

namespace plumea_lib {

namespace {

using bridge::Args;
using bridge::Outcome;
using bridge::RunMode;
namespace ai = openai::commands;

Outcome refuse(std::string message) { return tl::unexpected<Json>(std::move(message)); }

// A plain-message result: the value's JSON, or the message as the rejection.
template <class T, class ToJson>
Outcome plain(Result<T> result, ToJson to_json) {
  if (!result) return refuse(std::move(result).error());
  return to_json(*result);
}

// An OpenAiError result: the value's JSON, or the record's JSON object as the rejection.
template <class T, class ToJson>
Outcome classified(Result<T, openai::OpenAiError> result, ToJson to_json) {
  // An exchange command can therefore reject in two shapes: an object from here, or a plain string
  // when an argument is refused or the application is absent.
  if (!result) return tl::unexpected<Json>(result.error().to_json());
  return to_json(*result);
}

// Saving and deleting a key answer with a KeyStatus too, so the page gets the same reply shape
// from all three key commands.
const auto key_status_json = [](const openai::secrets::KeyStatus& status) { return status.to_json(); };
const auto text_json = [](const openai::client::TextResult& result) { return openai::client::to_json(result); };

// Reads the arguments of the two text commands in their fixed order.
Result<ai::TextArgs> text_args(const Args& args) {
  // The order decides which refusal the page sees: with both model and input missing, only model
  // is reported.
  PLUMEA_TRY(model, args.text("model"));
  PLUMEA_TRY(input, args.json_array("input"));
  PLUMEA_TRY(instructions, args.optional_text("instructions"));
  PLUMEA_TRY(tools, args.optional_json_array("tools"));
  PLUMEA_TRY(max_output_tokens, args.optional_u32("maxOutputTokens"));
  return ai::TextArgs{std::move(model), std::move(input), std::move(instructions), std::move(tools), max_output_tokens};
}

// Does for handlers what PLUMEA_TRY does for Result functions, but returns an Outcome, whose error
// is Json and not a string. It expands to several statements, so it cannot be the body of an if
// without braces.
#define PLUMEA_ARG(var, expr)                                \
  auto var##_arg = (expr);                                   \
  if (!var##_arg) return refuse(std::move(var##_arg).error()); \
  auto var = std::move(*var##_arg)

Outcome without_app() { return refuse("The application is not ready yet."); }

}  // namespace

void register_openai_commands(bridge::CommandTable& table, AppState&) {
  table.add("openai_key_status", RunMode::sync, [](const Args& args) -> Outcome {
    if (!args.app()) return without_app();
    return plain(ai::key_status(*args.app()), key_status_json);
  });
  table.add("openai_save_key", RunMode::sync, [](const Args& args) -> Outcome {
    // Read before the application check, so a missing key is reported even when there is no
    // application.
    PLUMEA_ARG(key, args.text("key"));
    if (!args.app()) return without_app();
    return plain(ai::save_key(*args.app(), key), key_status_json);
  });
  table.add("openai_delete_key", RunMode::sync, [](const Args& args) -> Outcome {
    if (!args.app()) return without_app();
    return plain(ai::delete_key(*args.app()), key_status_json);
  });
  // Being sync, a cancel runs inside dispatch and does not wait for a place among the exchanges,
  // where the streams themselves run.
  table.add("openai_cancel_stream", RunMode::sync, [](const Args& args) -> Outcome {
    PLUMEA_ARG(stream_id, args.text("streamId"));
    ai::cancel_stream(stream_id);
    // The reply is null for any id, so it does not tell the page whether a stream was stopped.
    return Json(nullptr);
  });
  table.add("openai_save_image", RunMode::sync, [](const Args& args) -> Outcome {
    PLUMEA_ARG(path, args.text("path"));
    PLUMEA_ARG(base64, args.text("base64"));
    if (!args.app()) return without_app();
    return plain(ai::save_image(*args.app(), path, base64), [](const std::string& saved) { return Json(saved); });
  });

  table.add("openai_test_key", RunMode::exchange, [](const Args& args) -> Outcome {
    if (!args.app()) return without_app();
    return classified(ai::test_key(*args.app()), [](const Json& ok) { return ok; });
  });
  table.add("openai_generate_text", RunMode::exchange, [](const Args& args) -> Outcome {
    PLUMEA_ARG(request, text_args(args));
    if (!args.app()) return without_app();
    return classified(ai::generate_text(*args.app(), std::move(request)), text_json);
  });
  table.add("openai_stream_text", RunMode::exchange, [](const Args& args) -> Outcome {
    // The shared arguments come first, so a bad model or input is refused before streamId and
    // onDelta are looked at.
    PLUMEA_ARG(request, text_args(args));
    PLUMEA_ARG(stream_id, args.text("streamId"));
    PLUMEA_ARG(on_delta, args.channel("onDelta"));
    if (!args.app()) return without_app();
    return classified(ai::stream_text(*args.app(), std::move(request), stream_id, std::move(on_delta)), text_json);
  });
  table.add("openai_generate_image", RunMode::exchange, [](const Args& args) -> Outcome {
    PLUMEA_ARG(model, args.text("model"));
    PLUMEA_ARG(prompt, args.text("prompt"));
    // Size and quality are passed on as optionals, which leaves the handling of an absent one to
    // generate_image.
    PLUMEA_ARG(size, args.optional_text("size"));
    PLUMEA_ARG(quality, args.optional_text("quality"));
    if (!args.app()) return without_app();
    return classified(ai::generate_image(*args.app(), model, prompt, std::move(size), std::move(quality)),
                      [](const openai::client::ImageResult& image) { return openai::client::to_json(image); });
  });
}

}  // namespace plumea_lib
