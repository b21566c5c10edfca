/*
 * Carries calls from a page to the native handler and carries replies, channel messages and events
 * back. A call leaves `invoke` as a `plumea-bridge:call` event, the relay posts it to the handler,
 * and the answer returns as `plumea-bridge:reply`, which settles the promise stored under the same
 * id. Channel messages and events skip the relay's listener and reach the page script through
 * `plumea-bridge:deliver`. The strings share only these event names and text layouts, so a change
 * to one must be matched in the others.
 */
#include "bridge_scripts.hpp"

namespace plumea::shell {

// `invoke` stores the promise's callbacks before it dispatches, so a reply always finds its entry;
// `settle` deletes that entry, and a second reply with the same id is ignored. The body must keep
// `id` as its first key, because the relay reads it by pattern. Channel sequences start at 0: if 1
// arrives first it waits, and the arrival of 0 then runs both in order, while a number that never
// comes holds back all later ones. Events go to a copy of the handler set, so handlers may
// unlisten during delivery, and errors are rethrown from a timer so the remaining handlers still
// run.
const std::string_view page_world_script = R"js((function () {
  "use strict";
  if (window.top !== window || Object.prototype.hasOwnProperty.call(window, "__plumeaShell")) return;

  // Taken before any page script runs, so the page cannot bend the bridge by accident.
  const doc = document;
  const addListener = EventTarget.prototype.addEventListener;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const Custom = CustomEvent;
  const parse = JSON.parse;
  const stringify = JSON.stringify;
  const PromiseCtor = Promise;
  const MapCtor = Map;
  const SetCtor = Set;
  const later = setTimeout;

  const pending = new MapCtor();
  const channels = new MapCtor();
  const listeners = new MapCtor();
  let nextCall = 1;
  let nextChannel = 1;

  function report(error) {
    later(function () { throw error; }, 0);
  }

  function settle(text) {
    let reply;
    try { reply = parse(text); } catch (error) { return; }
    const entry = pending.get(reply.id);
    if (!entry) return;
    pending.delete(reply.id);
    if (reply.ok) entry.resolve(reply.value); else entry.reject(reply.value);
  }

  // Messages carry a sequence number per channel and reach the handler strictly in
  // that order.
  function deliverChannel(message) {
    const channel = channels.get(message.id);
    if (!channel) return;
    channel.waiting.set(message.seq, message.message);
    while (channel.waiting.has(channel.next)) {
      const current = channel.waiting.get(channel.next);
      channel.waiting.delete(channel.next);
      channel.next += 1;
      try { channel.onMessage(current); } catch (error) { report(error); }
    }
  }

  function deliverEvent(message) {
    const handlers = listeners.get(message.name);
    if (!handlers) return;
    for (const handler of Array.from(handlers)) {
      try { handler(message.payload); } catch (error) { report(error); }
    }
  }

  addListener.call(doc, "plumea-bridge:reply", function (event) {
    if (typeof event.detail === "string") settle(event.detail);
  });
  addListener.call(doc, "plumea-bridge:deliver", function (event) {
    if (typeof event.detail !== "string") return;
    let message;
    try { message = parse(event.detail); } catch (error) { return; }
    if (message.kind === "channel") deliverChannel(message);
    else if (message.kind === "event") deliverEvent(message);
  });

  function invoke(name, args) {
    return new PromiseCtor(function (resolve, reject) {
      const id = nextCall++;
      let body;
      try {
        body = stringify({ id: id, name: String(name), args: args === undefined ? {} : args });
      } catch (error) {
        reject(String(error && error.message ? error.message : error));
        return;
      }
      pending.set(id, { resolve: resolve, reject: reject });
      dispatch.call(doc, new Custom("plumea-bridge:call", { detail: body }));
    });
  }

  function channel(onMessage) {
    if (typeof onMessage !== "function") throw new TypeError("channel() needs a message handler");
    const id = nextChannel++;
    channels.set(id, { onMessage: onMessage, next: 0, waiting: new MapCtor() });
    return "plumea-channel:" + id;
  }

  function listen(eventName, handler) {
    if (typeof handler !== "function") throw new TypeError("listen() needs a handler");
    const name = String(eventName);
    let handlers = listeners.get(name);
    if (!handlers) {
      handlers = new SetCtor();
      listeners.set(name, handlers);
    }
    handlers.add(handler);
    return function unlisten() { handlers.delete(handler); };
  }

  Object.defineProperty(window, "__plumeaShell", {
    value: Object.freeze({ invoke: invoke, channel: channel, listen: listen }),
    configurable: false,
    enumerable: false,
    writable: false,
  });
})();
)js";

// Does nothing unless the handler is registered in this script's world. For a body starting
// `{"id":7,`, an answer with the same start passes unchanged; the comma keeps 7 from matching 71.
// Any other text answer is rebuilt as a refusal under id 7, keeping the native value when it was
// itself a refusal, so even a success with the wrong id rejects. A failed post also becomes a
// refusal. Without a readable id, the refusal carries null, which matches no pending call.
const std::string_view relay_world_script = R"js((function () {
  "use strict";
  if (window.top !== window) return;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.plumea;
  if (!handler) return;

  function reply(detail) {
    document.dispatchEvent(new CustomEvent("plumea-bridge:reply", { detail: detail }));
  }

  // The page world writes every call as {"id":N,...}. The answer to a call is paired with
  // it here, so a call whose message the native side could not read (and so answered
  // without its id) still settles.
  function callId(body) {
    const match = /^\{"id":(\d+),/.exec(body);
    return match ? Number(match[1]) : null;
  }

  function refusal(id, value) {
    return JSON.stringify({ id: id, ok: false, value: value });
  }

  function refusalFrom(id, answer) {
    let parsed = null;
    try { parsed = JSON.parse(answer); } catch (ignored) {}
    if (parsed && parsed.ok === false) return refusal(id, parsed.value);
    return refusal(id, "The bridge could not pair its answer with the call");
  }

  document.addEventListener("plumea-bridge:call", function (event) {
    const body = event.detail;
    if (typeof body !== "string") return;
    const id = callId(body);
    handler.postMessage(body).then(
      function (answer) {
        if (typeof answer !== "string") reply(refusal(id, "The bridge answered without a reply"));
        else if (id === null || answer.startsWith('{"id":' + id + ',')) reply(answer);
        else reply(refusalFrom(id, answer));
      },
      function (error) {
        reply(refusal(id, String(error && error.message ? error.message : error)));
      });
  });
})();
)js";

// Dispatch is synchronous, so the page's listeners have run by the time this returns. Nothing
// queues the event: a message sent before the page script has added its listener is lost.
const std::string_view deliver_function_body =
    R"js(document.dispatchEvent(new CustomEvent("plumea-bridge:deliver", { detail: message })); return null;)js";

}  // namespace plumea::shell
