import { act, configure, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { noteFixtureBytes } from "@/testing/noteFixtures";
import type { MemoryShell } from "@/testing/memoryShell";
import { endShellCase, startShellCase } from "@/testing/pageStubs";
import { renderStorage } from "@/testing/renderStorage";
import { WORKSPACE_PATH_KEY } from "./localStore";
import { lossyNoteText, lossyRewriteText } from "./noteTypes";

configure({ asyncUtilTimeout: 15_000 });
vi.setConfig({ testTimeout: 30_000 });

let shell: MemoryShell;
beforeEach(() => {
  shell = startShellCase();
});
afterEach(endShellCase);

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

it("a note that turned into text that is not UTF-8 after it was opened is never rewritten", async () => {
  const folder = "/home/user/Turned";
  shell.mkdirs(folder);
  shell.writeOutside(`${folder}/turned.md`, "---\nkept: by another program\n---\nfirst\n");
  localStorage.setItem(WORKSPACE_PATH_KEY, folder);
  const view = renderStorage();
  await waitFor(() => expect(view.notes.notesStatus).toBe("ready"));
  const note = view.notes.notes.find((candidate) => candidate.path === "turned.md")!;
  expect(note.lossy).toBeUndefined();

  // Another program writes Latin-1 bytes: "Café" in the front matter and in the body.
  const bytes = new Uint8Array([
    ...new TextEncoder().encode("---\nkept: Caf"), 0xe9, ...new TextEncoder().encode("\n---\nCaf"), 0xe9, 0x0a,
  ]);
  shell.writeOutside(`${folder}/turned.md`, bytes);
  const refusal = lossyRewriteText("turned.md");
  // "Keep my version" writes without the revision check, after the conflict it met.
  await expect(act(() => view.notes.updateNote(note.id, { content: "typed" }, { force: true }))).rejects.toThrow(
    refusal,
  );
  const now = shell.read(`${folder}/turned.md`);
  expect(now).toBe(new TextDecoder().decode(bytes));
  expect(shell.calls.filter((call) => call.name === "write_workspace_note")).toEqual([]);
});
