import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installTextUndoKeys, undoCommandFor } from "./text-undo-keys";

type Keys = { key: string; ctrlKey?: boolean; metaKey?: boolean; shiftKey?: boolean; altKey?: boolean };

const ctrlZ: Keys = { key: "z", ctrlKey: true };
const ctrlShiftZ: Keys = { key: "Z", ctrlKey: true, shiftKey: true };
const ctrlY: Keys = { key: "y", ctrlKey: true };

describe("undoCommandFor", () => {
  it.each<[string, Keys, string | null]>([
    ["Ctrl+Z", ctrlZ, "undo"],
    ["Cmd+Z", { key: "z", metaKey: true }, "undo"],
    ["Ctrl+Z with Caps Lock", { key: "Z", ctrlKey: true }, "undo"],
    ["Ctrl+Shift+Z", ctrlShiftZ, "redo"],
    ["Ctrl+Y", ctrlY, "redo"],
    ["Cmd+Y", { key: "y", metaKey: true }, "redo"],
    ["Ctrl+Shift+Y", { key: "Y", ctrlKey: true, shiftKey: true }, null],
    ["Ctrl+Alt+Z", { key: "z", ctrlKey: true, altKey: true }, null],
    ["a plain z", { key: "z" }, null],
    ["Ctrl+X", { key: "x", ctrlKey: true }, null],
  ])("%s → %s", (_name, keys, expected) => {
    expect(undoCommandFor(new KeyboardEvent("keydown", keys))).toBe(expected);
  });

  it("gives nothing while an input method is composing", () => {
    expect(undoCommandFor(new KeyboardEvent("keydown", { ...ctrlZ, isComposing: true }))).toBeNull();
  });
});

describe("installTextUndoKeys", () => {
  let uninstall: () => void;
  let execCommand: ReturnType<typeof vi.fn>;

  beforeEach(() => {
    execCommand = vi.fn(() => true);
    Object.defineProperty(document, "execCommand", { value: execCommand, configurable: true });
    uninstall = installTextUndoKeys();
  });
  afterEach(() => {
    uninstall();
    document.body.innerHTML = "";
  });

  const make: Record<string, () => HTMLElement> = {
    textarea: () => document.createElement("textarea"),
    "text input": () => Object.assign(document.createElement("input"), { type: "text" }),
    "search input": () => Object.assign(document.createElement("input"), { type: "search" }),
    "password input": () => Object.assign(document.createElement("input"), { type: "password" }),
    "read-only textarea": () => Object.assign(document.createElement("textarea"), { readOnly: true }),
    "disabled input": () => Object.assign(document.createElement("input"), { type: "text", disabled: true }),
    checkbox: () => Object.assign(document.createElement("input"), { type: "checkbox" }),
    button: () => document.createElement("button"),
    "editable region": () => Object.assign(document.createElement("div"), { contentEditable: "true" }),
  };

  it.each<[string, Keys, string | null]>([
    ["textarea", ctrlZ, "undo"],
    ["textarea", ctrlShiftZ, "redo"],
    ["textarea", ctrlY, "redo"],
    ["text input", ctrlZ, "undo"],
    ["search input", ctrlY, "redo"],
    ["password input", ctrlShiftZ, "redo"],
    ["read-only textarea", ctrlZ, null],
    ["disabled input", ctrlZ, null],
    ["checkbox", ctrlZ, null],
    ["button", ctrlZ, null],
    ["textarea", { key: "b", ctrlKey: true }, null],
  ])("%s with %o runs %s", (kind, keys, expected) => {
    const field = make[kind]();
    document.body.append(field);
    const event = new KeyboardEvent("keydown", { ...keys, bubbles: true, cancelable: true });
    field.dispatchEvent(event);
    if (expected) expect(execCommand).toHaveBeenCalledWith(expected);
    else expect(execCommand).not.toHaveBeenCalled();
    expect(event.defaultPrevented).toBe(expected !== null);
  });

  it("runs in an editable region (the engine's own contentEditable)", () => {
    const region = make["editable region"]();
    // jsdom does not compute isContentEditable; the browser does.
    Object.defineProperty(region, "isContentEditable", { value: true });
    document.body.append(region);
    region.dispatchEvent(new KeyboardEvent("keydown", { ...ctrlZ, bubbles: true, cancelable: true }));
    expect(execCommand).toHaveBeenCalledWith("undo");
  });

  it("leaves a key another handler took alone", () => {
    const field = make.textarea();
    document.body.append(field);
    field.addEventListener("keydown", (event) => event.preventDefault());
    field.dispatchEvent(new KeyboardEvent("keydown", { ...ctrlZ, bubbles: true, cancelable: true }));
    expect(execCommand).not.toHaveBeenCalled();
  });
});
