import { createRef } from "react";
import { fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { Composer } from "../Composer";

// jsdom lays nothing out: a field's content height here is one 20 px line per 20 characters, and
// its border 1 px above and below (the box is border-box, so its height includes the border).
const LINE = 20;
const BORDER = 2;
beforeEach(() => {
  Object.defineProperty(HTMLTextAreaElement.prototype, "scrollHeight", {
    configurable: true,
    get(this: HTMLTextAreaElement) {
      return Math.max(1, Math.ceil(this.value.length / 20)) * LINE;
    },
  });
  Object.defineProperty(HTMLTextAreaElement.prototype, "offsetHeight", {
    configurable: true,
    get: () => BORDER,
  });
});
afterEach(() => {
  Reflect.deleteProperty(HTMLTextAreaElement.prototype, "scrollHeight");
  Reflect.deleteProperty(HTMLTextAreaElement.prototype, "offsetHeight");
});

const renderReadyComposer = () =>
  render(
    <Composer
      fieldRef={createRef()}
      availability="ready"
      sending={false}
      onSend={vi.fn()}
      onStop={vi.fn()}
    />,
  );

const field = () => screen.getByRole("textbox", { name: "Message the assistant" }) as HTMLTextAreaElement;

it.each([
  ["ready", "Ask about your notes, or paste something in", 3],
  ["no-key", "Add an API key in Settings first", 2],
  ["no-backend", "AI needs the desktop app", 2],
] as const)("an empty %s field is as tall as its whole placeholder", (availability, placeholder, lines) => {
  render(
    <Composer
      fieldRef={createRef()}
      availability={availability}
      sending={false}
      onSend={vi.fn()}
      onStop={vi.fn()}
    />,
  );
  expect(field()).toHaveAttribute("placeholder", placeholder);
  expect(field().style.height).toBe(`${lines * LINE + BORDER}px`);
  expect(field().value).toBe("");
});

it("fits typed text, and the placeholder again once the field is emptied", () => {
  renderReadyComposer();
  fireEvent.change(field(), { target: { value: "short" } });
  expect(field().style.height).toBe(`${LINE + BORDER}px`);
  fireEvent.change(field(), { target: { value: "" } });
  expect(field().style.height).toBe(`${3 * LINE + BORDER}px`);
  expect(field().value).toBe("");
});

it("changes the page's layout only when the text's height changes, not at every key", async () => {
  renderReadyComposer();
  const changes: MutationRecord[] = [];
  const observer = new MutationObserver((records) => changes.push(...records));
  observer.observe(field(), { attributes: true, attributeFilter: ["style"] });
  let typed = "";
  for (const key of "Hello there, a short line") {
    typed += key;
    fireEvent.change(field(), { target: { value: typed } });
  }
  await Promise.resolve();
  observer.disconnect();
  // Placeholder (3 lines) to one line, then to two lines at the 21st character: two changes.
  expect(changes).toHaveLength(2);
  expect(field().style.height).toBe(`${2 * LINE + BORDER}px`);
});
