import { act, configure, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import type { MemoryShell } from "@/testing/memoryShell";
import { endShellCase, startShellCase } from "@/testing/pageStubs";
import { renderStorage } from "@/testing/renderStorage";
import { ReadFailures } from "@/features/notes/ReadFailures";
import { WORKSPACE_PATH_KEY } from "./localStore";
import { noteTitleFromPath } from "./format/noteFile";
import { readableName } from "./paths";

configure({ asyncUtilTimeout: 15_000 });
vi.setConfig({ testTimeout: 30_000 });

// How the native side labels a name's byte that is not UTF-8: U+10FE00 + the byte.
const escaped = (byte: number) => String.fromCodePoint(0x10fe00 + byte);

let shell: MemoryShell;
beforeEach(() => {
  shell = startShellCase();
});
afterEach(endShellCase);

it.each([
  ["a Latin-1 name", `caf${escaped(0xe9)}.md`, "caf\uFFFD"],
  ["two bytes", `${escaped(0xff)}${escaped(0xfe)}.markdown`, "\uFFFD\uFFFD"],
  ["in a folder", `d${escaped(0xe9)}/plan.md`, "plan"],
  ["a real U+FFFD", "caf\uFFFD.md", "caf\uFFFD"],
  ["plain", "café.md", "café"],
])("titles read %s as people see it", (_case, label, title) => {
  expect(noteTitleFromPath(label)).toBe(title);
  expect(readableName(label)).not.toMatch(/[\u{10FE80}-\u{10FEFF}]/u);
});

it("a note listed under a label with escaped bytes is saved to that label, never renamed", async () => {
  const folder = "/home/user/Bytes";
  const label = `caf${escaped(0xe9)}.md`;
  shell.mkdirs(folder);
  shell.writeOutside(`${folder}/${label}`, "latin-1 name\n");
  shell.writeOutside(`${folder}/café.md`, "look-alike\n");
  localStorage.setItem(WORKSPACE_PATH_KEY, folder);
  const view = renderStorage();
  await waitFor(() => expect(view.notes.notesStatus).toBe("ready"));

  const note = view.notes.notes.find((candidate) => candidate.path === label)!;
  expect(note.title).toBe("caf\uFFFD");
  // The editor hands back the title it showed: that is no new title.
  const saved = await act(() => view.notes.updateNote(note.id, { title: note.title, content: "typed\n" }));
  expect(saved?.path).toBe(label);
  expect(shell.read(`${folder}/${label}`)).toContain("typed");
  expect(shell.read(`${folder}/café.md`)).toBe("look-alike\n");
  expect(shell.tree(folder).filter((name) => !name.startsWith(".") && !name.startsWith("data"))).toEqual(
    [label, "café.md"].sort(),
  );
});

it("read failures name the file readably", () => {
  render(
    <ReadFailures
      summary="1 note could not be read."
      failures={[{ path: `d${escaped(0xe9)}/n.md`, message: "Permission denied" }]}
    />,
  );
  screen.getByText("1 note could not be read.").click();
  expect(screen.getByRole("list", { name: "Notes that could not be read" }).textContent).toBe(
    "d\uFFFD/n.md: Permission denied",
  );
});
