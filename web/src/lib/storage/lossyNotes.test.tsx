import { act, configure, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { noteFixtureBytes } from "@/testing/noteFixtures";
import { installMemoryShell, removeShell, type MemoryShell } from "@/testing/memoryShell";
import { renderStorage } from "@/testing/renderStorage";
import { WORKSPACE_PATH_KEY } from "./localStore";
import { lossyNoteText } from "./noteTypes";

configure({ asyncUtilTimeout: 15_000 });
vi.setConfig({ testTimeout: 30_000 });

let shell: MemoryShell;
beforeEach(() => {
  shell = installMemoryShell();
  localStorage.clear();
  for (const level of ["error", "warn", "info"] as const)
    vi.spyOn(console, level).mockImplementation(() => undefined);
});
afterEach(() => {
  removeShell();
  vi.restoreAllMocks();
});

it("a note that is not UTF-8 is marked, and nothing the store does writes over it", async () => {
  const folder = "/home/user/Latin";
  shell.mkdirs(folder);
  shell.writeOutside(`${folder}/latin1.md`, noteFixtureBytes("latin1.md"));
  shell.writeOutside(`${folder}/plain.md`, "plain\n");
  localStorage.setItem(WORKSPACE_PATH_KEY, folder);
  const view = renderStorage();
  await waitFor(() => expect(view.notes.notesStatus).toBe("ready"));

  const latin = view.notes.notes.find((note) => note.path === "latin1.md")!;
  expect(latin.lossy).toBe(true);
  expect(latin.content).toContain("Caf\uFFFD");
  expect(view.notes.notes.find((note) => note.path === "plain.md")?.lossy).toBeUndefined();

  const refusal = lossyNoteText("latin1.md");
  await expect(act(() => view.notes.updateNote(latin.id, { content: "typed" }))).rejects.toThrow(refusal);
  await expect(act(() => view.notes.updateNote(latin.id, {}, { force: true }))).rejects.toThrow(refusal);
  await expect(act(() => view.notes.moveNote(latin.id, "Elsewhere"))).rejects.toThrow(refusal);
  expect(await act(() => view.notes.togglePin(latin.id))).toEqual({ ok: false, reason: refusal });
  await expect(act(() => view.notes.toggleStar(latin.id))).rejects.toThrow(refusal);
  const reloaded = await act(() => view.notes.reloadNote(latin.id));
  expect(reloaded?.lossy).toBe(true);

  const writes = shell.calls.filter(
    (call) => call.name === "write_workspace_note" && call.args.relativePath === "latin1.md",
  );
  expect(writes).toEqual([]);
});
