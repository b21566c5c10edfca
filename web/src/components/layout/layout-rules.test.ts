import { afterEach, describe, expect, it } from "vitest";
import { renderHook } from "@testing-library/react";
import { isActivePath } from "./sections";
import { savingText, storageLabel } from "./storage-status-chip";
import { useAssistantPanel } from "./use-assistant-panel";
import { findShortcutCommand, type UserCommand } from "./user-commands";
import type { StorageRoot } from "@/lib/storage";

describe("active section rule", () => {
  it.each([
    ["/", "/", true],
    ["/todos", "/", false],
    ["/note/a.md", "/", false],
    ["/todos", "/todos", true],
    ["/todos/list-1", "/todos", true],
    ["/tags", "/todos", false],
    ["/settings", "/settings", true],
  ])("path %s with entry %s is active: %s", (path, entry, active) => {
    expect(isActivePath(path, entry)).toBe(active);
  });
});

describe("page-wide shortcuts", () => {
  const ran: string[] = [];
  const command = (id: string, key: string, shift?: boolean, enabled = true): UserCommand => ({
    id,
    label: id,
    enabled,
    shortcut: { key, shift },
    run: () => ran.push(id),
  });
  const commands = [
    command("save", "s", false),
    command("save-all", "s", true),
    command("search", "k"),
    command("assistant", "j"),
    command("import", "o", undefined, false),
  ];
  const press = (key: string, mods: Partial<KeyboardEvent> = {}) =>
    findShortcutCommand({ key, ctrlKey: false, metaKey: false, shiftKey: false, ...mods }, commands)?.id;

  it.each([
    ["Ctrl+S", "s", { ctrlKey: true }, "save"],
    ["Meta+S", "s", { metaKey: true }, "save"],
    ["Ctrl+Shift+S", "S", { ctrlKey: true, shiftKey: true }, "save-all"],
    ["Ctrl+Shift+K", "K", { ctrlKey: true, shiftKey: true }, "search"],
    ["Ctrl+Alt+J", "j", { ctrlKey: true, altKey: true }, "assistant"],
    ["plain S", "s", {}, undefined],
    ["Shift+K without Control", "K", { shiftKey: true }, undefined],
    ["a disabled command", "o", { ctrlKey: true }, undefined],
  ])("%s", (_name, key, mods, expected) => {
    expect(press(key, mods)).toBe(expected);
  });
});

describe("assistant panel state", () => {
  afterEach(() => localStorage.clear());

  it.each([
    ["nothing stored", {}, false, 380],
    ["a stored width above the limit", { "plumea-pane-sizes": '{"ai-panel":1000}' }, false, 640],
    ["a stored width below the limit", { "plumea-pane-sizes": '{"ai-panel":120.4}' }, false, 300],
    ["a fractional width", { "plumea-pane-sizes": '{"ai-panel":401.6}' }, false, 402],
    ["an open flag of true", { "plumea-ai-panel-open": "true" }, true, 380],
    ["an open flag of yes", { "plumea-ai-panel-open": "yes" }, false, 380],
    ["a corrupt pane table", { "plumea-pane-sizes": "{oops", "plumea-ai-panel-open": "true" }, true, 380],
  ])("%s", (_name, stored: Record<string, string>, isOpen, width) => {
    for (const [key, value] of Object.entries(stored)) localStorage.setItem(key, value);
    const { result } = renderHook(() => useAssistantPanel());
    expect({ isOpen: result.current.isOpen, width: result.current.width }).toEqual({ isOpen, width });
    expect(localStorage.getItem("plumea-ai-panel-open")).toBe(String(isOpen));
  });

  it("clamps and stores a new width beside other panes", () => {
    localStorage.setItem("plumea-pane-sizes", '{"notes":320}');
    const { result } = renderHook(() => useAssistantPanel());
    result.current.setWidth(900);
    expect(JSON.parse(localStorage.getItem("plumea-pane-sizes")!)).toEqual({ notes: 320, "ai-panel": 640 });
  });
});

describe("storage chip texts", () => {
  const appData: StorageRoot = {
    kind: "desktop",
    name: "App storage",
    path: "workspace",
    baseDir: "data",
    source: "app-data",
  };
  const approved: StorageRoot = {
    kind: "desktop",
    name: "Notes",
    path: "/home/u/Notes",
    source: "workspace",
  };
  const browserRoot = { kind: "browser", name: "vault", handle: {} } as StorageRoot;

  it.each([
    [
      "app storage",
      appData,
      "App storage",
      "Saving to Plumea app storage. Choose a workspace folder to keep notes somewhere you control.",
    ],
    ["an approved folder", approved, "Notes", "Saving to /home/u/Notes"],
    ["a browser folder", browserRoot, "vault", "Saving to the vault folder."],
    ["no root", null, "Plumea", "Saving to the selected folder."],
  ])("%s", (_name, root, label, text) => {
    expect(storageLabel(root)).toBe(label);
    expect(savingText(root)).toBe(text);
  });
});
