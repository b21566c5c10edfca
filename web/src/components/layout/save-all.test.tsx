import { configure, render, waitFor } from "@testing-library/react";
import { MemoryRouter } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { getToasts, resetToastsForTests } from "@/components/ui/use-toast";
import { registerOpenEditor, UNSAVED_NOTE_KEPT, useFileSystem } from "@/lib/storage";
import { MIRROR_KEY, TodoProvider } from "@/lib/todos";
import type { MemoryShell } from "@/testing/memoryShell";
import { endShellCase, startShellCase } from "@/testing/pageStubs";
import { rememberWorkspace, StorageProviders } from "@/testing/renderStorage";
import { useAppCommands, type AppCommands } from "./use-app-commands";

configure({ asyncUtilTimeout: 15_000 });
vi.setConfig({ testTimeout: 30_000 });

let shell: MemoryShell;
let count = 0;

beforeEach(() => {
  shell = startShellCase();
  resetToastsForTests();
});
afterEach(endShellCase);

async function open(todos: string) {
  const folder = `/home/user/Save all ${++count}`;
  rememberWorkspace(shell, folder, { "note.md": "A note", ".plumea/todos.json": todos });
  const latest: { commands?: AppCommands; ready?: boolean } = {};
  function Probe() {
    latest.commands = useAppCommands({ startImport: () => undefined, toggleAssistant: () => undefined });
    latest.ready = useFileSystem().status === "ready";
    return null;
  }
  render(
    <StorageProviders>
      <TodoProvider>
        <MemoryRouter>
          <Probe />
        </MemoryRouter>
      </TodoProvider>
    </StorageProviders>,
  );
  await waitFor(() => expect(latest.ready).toBe(true));
  await waitFor(() => expect(shell.read(`${folder}/.plumea/vision-boards.json`)).not.toBeNull());
  const saveAll = () => latest.commands!.all.find((command) => command.id === "save-all")!.run();
  return { folder, saveAll };
}

describe("Save All", () => {
  it("writes the open note's unsaved text, and says so when it cannot be written", async () => {
    const { saveAll } = await open("[]");
    let answer: "clean" | "unwritten" = "clean";
    const settle = vi.fn(async () => answer);
    const unregister = registerOpenEditor({
      settleBeforeLeaving: settle,
      keepBeforeQuit: async () => ({ kind: "clean" }),
      discard: () => undefined,
      holdForQuestion: () => undefined,
    });
    try {
      saveAll();
      await waitFor(() => expect(getToasts()[0]?.title).toBe("All changes saved"));
      expect(settle).toHaveBeenCalledTimes(1);
      resetToastsForTests();
      answer = "unwritten";
      saveAll();
      await waitFor(() => expect(getToasts()[0]?.title).toBe("Some changes were not saved"));
      expect(getToasts()[0]?.description).toBe(UNSAVED_NOTE_KEPT);
    } finally {
      unregister();
    }
  });

  it("leaves a to-do file holding JSON that is not a list as it is, and says the save failed", async () => {
    localStorage.setItem(
      MIRROR_KEY,
      JSON.stringify([{ id: "other", title: "Another folder's list", items: [] }]),
    );
    const { folder, saveAll } = await open('{"lists": []}');
    saveAll();
    await waitFor(() => expect(getToasts()[0]?.title).toBe("Save failed"));
    expect(shell.read(`${folder}/.plumea/todos.json`)).toBe('{"lists": []}');
  });

  it("writes the lists of a readable file", async () => {
    const lists = [{ id: "l1", title: "Groceries", date: "2026-01-01", time: "12:00", items: [] }];
    const { folder, saveAll } = await open(JSON.stringify(lists));
    saveAll();
    await waitFor(() => expect(getToasts()[0]?.title).toBe("All changes saved"));
    expect(JSON.parse(shell.read(`${folder}/.plumea/todos.json`)!)).toEqual(lists);
  });
});
