import { act, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { KEPT_AT_QUIT_KEY, registerOpenEditor, type QuitOutcome } from "@/lib/storage";
import type { MemoryShell } from "@/testing/memoryShell";
import { endShellCase, startShellCase } from "@/testing/pageStubs";
import { QuitHeldDialog } from "../QuitHeldDialog";
import { installQuitGuard, QUIT_REQUESTED_EVENT, READY_TO_QUIT, STAY_OPEN, WRITING_BEFORE_QUIT } from "./quitGuard";
import { closeQuitHeld, QUIT_HELD_TEXT, UNWRITTEN_CHANGES_TITLE } from "./quitHeld";

let shell: MemoryShell;
const cleanups: (() => void)[] = [];
beforeEach(() => {
  shell = startShellCase();
  cleanups.push(installQuitGuard());
});
afterEach(() => {
  for (const cleanup of cleanups.splice(0)) cleanup();
  act(closeQuitHeld);
  endShellCase();
});

function openEditors(outcomes: QuitOutcome[]) {
  for (const outcome of outcomes)
    cleanups.push(
      registerOpenEditor({
        settleBeforeLeaving: async () => "clean",
        keepBeforeQuit: async () => outcome,
        discard: () => undefined,
        holdForQuestion: () => undefined,
      }),
    );
}

/** The quit words the page sent the shell, once it gave its last one. */
async function quit(): Promise<string[]> {
  act(() => shell.emit(QUIT_REQUESTED_EVENT));
  const last = () => shell.calls.some((call) => call.name === READY_TO_QUIT || call.name === STAY_OPEN);
  await waitFor(() => expect(last()).toBe(true));
  return shell.calls.map((call) => call.name).filter((name) => name.startsWith("shell.app."));
}

const copied: QuitOutcome = { kind: "copied", note: "/notes/Plan.md", copy: "/notes/Plan (conflict 1).md" };
const held: QuitOutcome = { kind: "held", note: "/notes/Ideas.md" };

describe("the quit guard's answer to the shell", () => {
  const ends: [string, QuitOutcome[]][] = [
    ["no editor open", []],
    ["every editor clean", [{ kind: "clean" }, { kind: "clean" }]],
    ["the text kept in a copy beside its note", [copied]],
  ];
  it.each(ends)("%s: the program may end", async (_, outcomes) => {
    openEditors(outcomes);
    render(<QuitHeldDialog />);
    expect(await quit()).toEqual([WRITING_BEFORE_QUIT, READY_TO_QUIT]);
    expect(screen.queryByRole("alertdialog")).toBeNull();
  });

  const stays: [string, QuitOutcome[]][] = [
    ["text that nothing could take", [held]],
    ["one editor held among a copied and a clean one", [{ kind: "clean" }, copied, held]],
  ];
  it.each(stays)("%s: the quit is called off and the question shown", async (_, outcomes) => {
    openEditors(outcomes);
    render(<QuitHeldDialog />);
    expect(await quit()).toEqual([WRITING_BEFORE_QUIT, STAY_OPEN]);
    const dialog = await screen.findByRole("alertdialog");
    expect(within(dialog).getByText(UNWRITTEN_CHANGES_TITLE)).toBeTruthy();
    expect(within(dialog).getByText(QUIT_HELD_TEXT)).toBeTruthy();
    // The program did not quit: the next start must not say the held text went anywhere.
    const told = JSON.parse(localStorage.getItem(KEPT_AT_QUIT_KEY) ?? "[]") as QuitOutcome[];
    expect(told.filter((outcome) => outcome.kind === "held")).toEqual([]);
    expect(told).toEqual(outcomes.filter((outcome) => outcome.kind === "copied"));
  });
});
