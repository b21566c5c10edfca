import { describe, expect, it } from "vitest";
import { noteA } from "@/testing/noteFactories";
import type { Note } from "./noteTypes";
import {
  canSave,
  hasEdits,
  openNote,
  openNoteReducer,
  textOf,
  type OpenNoteEvent,
  type OpenNoteState,
} from "./openNote";

const note = noteA;

const typed = (content: string, title = "A"): OpenNoteEvent => ({
  type: "typed",
  text: { title, content, tags: [] },
});
const seen = (over: Partial<Note> | null): OpenNoteEvent => ({
  type: "diskSeen",
  disk: over === null ? null : note(over),
});

const run = (events: OpenNoteEvent[], start: OpenNoteState = openNote(note())) =>
  events.reduce(openNoteReducer, start);

interface Case {
  name: string;
  events: OpenNoteEvent[];
  status: OpenNoteState["status"];
  content: string;
  revision?: string;
  asking?: boolean;
  diskRevision?: string | null;
}

const cases: Case[] = [
  { name: "typing makes it dirty", events: [typed("base mine")], status: "dirty", content: "base mine" },
  {
    name: "typing back makes it clean",
    events: [typed("x"), typed("base")],
    status: "clean",
    content: "base",
  },
  {
    name: "a clean editor follows a new text on disk",
    events: [seen({ revision: "r2", content: "outside" })],
    status: "clean",
    content: "outside",
    revision: "r2",
  },
  {
    name: "an editor with edits meets a new text as a conflict and keeps its base",
    events: [typed("mine"), seen({ revision: "r2", content: "outside" })],
    status: "conflict",
    content: "mine",
    revision: "r1",
    asking: true,
    diskRevision: "r2",
  },
  {
    name: "a touch (same text, new revision) moves the base without a question",
    events: [typed("mine"), seen({ revision: "r2" })],
    status: "dirty",
    content: "mine",
    revision: "r2",
  },
  {
    name: "a star from the list moves the base of an editor with edits",
    events: [typed("mine"), seen({ revision: "r2", isStarred: true })],
    status: "dirty",
    content: "mine",
    revision: "r2",
  },
  {
    name: "a disk text equal to the editor's becomes the base",
    events: [typed("same"), seen({ revision: "r2", content: "same" })],
    status: "clean",
    content: "same",
    revision: "r2",
  },
  {
    name: "Cancel hides the question and keeps the conflict",
    events: [typed("mine"), seen({ revision: "r2", content: "outside" }), { type: "cancelQuestion" }],
    status: "conflict",
    content: "mine",
    revision: "r1",
    asking: false,
  },
  {
    name: "a save after Cancel is refused and asks again",
    events: [
      typed("mine"),
      seen({ revision: "r2", content: "outside" }),
      { type: "cancelQuestion" },
      { type: "saveStarted" },
      { type: "ask" },
    ],
    status: "conflict",
    content: "mine",
    revision: "r1",
    asking: true,
  },
  {
    name: "the same copy seen again after Cancel does not ask again",
    events: [
      typed("mine"),
      seen({ revision: "r2", content: "outside" }),
      { type: "cancelQuestion" },
      seen({ revision: "r2", content: "outside" }),
    ],
    status: "conflict",
    content: "mine",
    revision: "r1",
    asking: false,
  },
  {
    name: "a newer outside version during a conflict becomes the one asked about",
    events: [typed("mine"), seen({ revision: "r2", content: "o1" }), seen({ revision: "r3", content: "o2" })],
    status: "conflict",
    content: "mine",
    diskRevision: "r3",
    asking: true,
  },
  {
    name: "Use the file on disk replaces the editor's text",
    events: [
      typed("mine"),
      seen({ revision: "r2", content: "outside" }),
      { type: "useDisk", disk: note({ revision: "r3", content: "outside 2" }) },
    ],
    status: "clean",
    content: "outside 2",
    revision: "r3",
  },
  {
    name: "Keep my version writes against the revision it asked about",
    events: [typed("mine"), seen({ revision: "r2", content: "outside" }), { type: "keepMine" }],
    status: "saving",
    content: "mine",
    revision: "r1",
  },
  {
    name: "the save reply becomes the base",
    events: [
      typed("mine"),
      { type: "saveStarted" },
      {
        type: "saved",
        note: note({ revision: "r2", content: "mine" }),
        text: { title: "A", content: "mine", tags: [] },
      },
    ],
    status: "clean",
    content: "mine",
    revision: "r2",
  },
  {
    name: "typing during a save leaves it dirty after the reply",
    events: [
      typed("mine"),
      { type: "saveStarted" },
      typed("mine more"),
      {
        type: "saved",
        note: note({ revision: "r2", content: "mine" }),
        text: { title: "A", content: "mine", tags: [] },
      },
    ],
    status: "dirty",
    content: "mine more",
    revision: "r2",
  },
  {
    name: "a copy read during a save changes nothing",
    events: [typed("mine"), { type: "saveStarted" }, seen({ revision: "r9", content: "other" })],
    status: "saving",
    content: "mine",
    revision: "r1",
  },
  {
    name: "a refusal for a touched file rebases without a question",
    events: [
      typed("mine"),
      { type: "saveStarted" },
      { type: "saveConflicted", disk: note({ revision: "r2", isStarred: true }) },
    ],
    status: "dirty",
    content: "mine",
    revision: "r2",
  },
  {
    name: "a refusal for a new text is a conflict",
    events: [
      typed("mine"),
      { type: "saveStarted" },
      { type: "saveConflicted", disk: note({ revision: "r2", content: "o" }) },
    ],
    status: "conflict",
    content: "mine",
    revision: "r1",
    diskRevision: "r2",
  },
  {
    name: "a refusal for a gone file is a removal",
    events: [typed("mine"), { type: "saveStarted" }, { type: "saveConflicted", disk: null }],
    status: "removed",
    content: "mine",
  },
  {
    name: "a clean editor whose file is gone closes",
    events: [seen(null)],
    status: "closed",
    content: "base",
  },
  {
    name: "an editor with edits whose file is gone asks",
    events: [typed("mine"), seen(null)],
    status: "removed",
    content: "mine",
    asking: true,
  },
  {
    name: "an old copy of a removed file does not undo the removal",
    events: [typed("mine"), seen(null), seen({ revision: "r1" })],
    status: "removed",
    content: "mine",
  },
  {
    name: "keeping a removed note writes it again",
    events: [typed("mine"), seen(null), { type: "keepRemoved" }],
    status: "saving",
    content: "mine",
  },
  {
    name: "letting a removed note go closes it",
    events: [typed("mine"), seen(null), { type: "letGo" }],
    status: "closed",
    content: "mine",
  },
  {
    name: "a late echo of an own write changes nothing",
    events: [
      typed("v1"),
      { type: "saveStarted" },
      {
        type: "saved",
        note: note({ revision: "r2", content: "v1" }),
        text: { title: "A", content: "v1", tags: [] },
      },
      typed("v2"),
      { type: "saveStarted" },
      {
        type: "saved",
        note: note({ revision: "r3", content: "v2" }),
        text: { title: "A", content: "v2", tags: [] },
      },
      seen({ revision: "r2", content: "v1" }),
    ],
    status: "clean",
    content: "v2",
    revision: "r3",
  },
  {
    name: "a folder move keeps the revision and the edits",
    events: [
      typed("mine"),
      { type: "moved", path: "Work/A.md" },
      seen({ id: "Work/A.md", path: "Work/A.md" }),
    ],
    status: "dirty",
    content: "mine",
    revision: "r1",
  },
  {
    name: "Use the file on disk in the rename dialog, then a save: the outside text stays a conflict",
    events: [
      typed("base typed"),
      seen({ revision: "r2", content: "outside" }),
      { type: "cancelQuestion" },
      seen({ id: "B.md", path: "B.md", title: "B", revision: "r3", content: "outside" }),
      { type: "saveStarted" },
    ],
    status: "conflict",
    content: "base typed",
    revision: "r1",
  },
];

describe("the open note", () => {
  it.each(cases)("$name", ({ events, status, content, revision, asking, diskRevision }) => {
    const state = run(events);
    expect(state.status).toBe(status);
    expect(state.editor.content).toBe(content);
    if (revision !== undefined) expect(state.base?.revision).toBe(revision);
    if (asking !== undefined) expect(state.asking).toBe(asking);
    if (diskRevision !== undefined) expect(state.disk?.revision ?? null).toBe(diskRevision);
  });

  it("a rename of the file makes an untouched title follow and keeps the edits", () => {
    const state = run([typed("mine"), seen({ id: "B.md", path: "B.md", title: "B", revision: "r2" })]);
    expect(state.editor.title).toBe("B");
    expect(state.base?.path).toBe("B.md");
    expect(state.status).toBe("dirty");
  });

  it.each([
    ["keeps its revision", "r2"],
    ["gets a new revision", "r3"],
  ])(
    "a rename while the conflict question waits (the file %s): the editor takes the new title, and Keep my version writes there",
    (_, revision) => {
      const asked = run([
        typed("mine"),
        seen({ revision: "r2", content: "outside" }),
        { type: "cancelQuestion" },
      ]);
      const renamed = note({ id: "B.md", path: "B.md", title: "B", revision, content: "outside" });
      const state = openNoteReducer(asked, { type: "diskSeen", disk: renamed });
      expect(state.status).toBe("conflict");
      expect(state.editor).toMatchObject({ title: "B", content: "mine" });
      expect(state.base?.path).toBe("B.md");
      expect(state.disk?.path).toBe("B.md");
      const keeping = openNoteReducer(state, { type: "keepMine" });
      expect(keeping.saving?.text.title).toBe("B");
      expect(keeping.saving?.expected).toBe(revision);
    },
  );

  it("a rename by the page that keeps the revision makes an untouched title follow", () => {
    const state = run([typed("mine"), seen({ id: "B.md", path: "B.md", title: "B" })]);
    expect(state.editor).toMatchObject({ title: "B", content: "mine" });
    expect(state.status).toBe("dirty");
  });

  it("a title the user typed survives a rename of the file", () => {
    const state = run([
      typed("base", "Mine"),
      seen({ id: "B.md", path: "B.md", title: "B", revision: "r2" }),
    ]);
    expect(state.editor.title).toBe("Mine");
  });

  it("a save that got another name shows it where the written title is still shown", () => {
    const state = run([
      typed("base", "Plan"),
      { type: "saveStarted" },
      {
        type: "saved",
        note: note({ title: "Plan 2", path: "Plan 2.md", revision: "r2" }),
        text: { title: "Plan", content: "base", tags: [] },
      },
    ]);
    expect(state.editor.title).toBe("Plan 2");
    expect(state.status).toBe("clean");
  });

  it("a draft is dirty once it holds text and saves as a new file", () => {
    let state = openNote(null);
    expect(hasEdits(state)).toBe(false);
    state = openNoteReducer(state, typed("draft", ""));
    expect(state.status).toBe("dirty");
    state = openNoteReducer(state, { type: "saveStarted" });
    expect(state.saving?.expected).toBe("");
    state = openNoteReducer(state, {
      type: "saved",
      note: note({ content: "draft", title: "Untitled" }),
      text: textOf({ title: "", content: "draft", tags: [] }),
    });
    expect(state.status).toBe("clean");
  });

  it.each(["conflict", "removed", "saving", "closed"] as const)("no save starts while %s", (status) => {
    const state: OpenNoteState = { ...openNote(note()), status };
    expect(canSave(state)).toBe(false);
    expect(openNoteReducer(state, { type: "saveStarted" })).toBe(state);
  });
});
