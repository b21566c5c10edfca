// The page's call messages: the decoder, then every argument reader on what it took,
// then the reply writer on the arguments (as a reply would echo a value back).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lib/bridge/args.hpp"
#include "lib/bridge/encoded_json.hpp"
#include "lib/bridge/message.hpp"

namespace {

using namespace plumea_lib;

// Gives the argument readers an app to refer to without a window or page. It holds no state, so
// one instance can serve successive inputs without carrying anything over.
class NoApp final : public AppHandle {
 public:
  Result<std::filesystem::path> user_dir(UserDir) const override { return fail("none"); }
  void emit(std::string_view, Json) override {}
  void notify(std::string, std::string) override {}
  void allow_directory(const std::filesystem::path&, bool) override {}
  bool is_path_allowed(const std::filesystem::path&) const override { return false; }
  bool was_chosen_by_user(const std::filesystem::path&) const override { return false; }
  Result<std::shared_ptr<Channel>> open_channel(std::string_view) override { return fail("none"); }
  void request_exit(int) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto message = bridge::decode_message(text);
  std::string reply;
  if (!message) {
    // A message that fails to decode still yields an id in its error, and that id is written out
    // as a reply would need it.
    bridge::append_json(reply, message.error().id);
    return 0;
  }
  bridge::append_json(reply, message->id);
  // Must come before the arguments are moved into the reader below.
  bridge::append_json(reply, message->args);
  static NoApp app;
  const bridge::Args args(message->name, std::move(message->args), &app);
  // The keys are fixed whatever command the message names, so the readers also meet absent keys
  // and values of the wrong type. Results are dropped: a finding here is a crash, not a wrong
  // value.
  for (const char* key : {"path", "relativePath", "newName", "contents", "model", "streamId"}) {
    (void)args.text(key);
    (void)args.optional_text(key);
  }
  (void)args.optional_u32("maxOutputTokens");
  (void)args.json_array("input");
  (void)args.optional_json_array("tools");
  (void)args.channel("onDelta");
  return 0;
}
