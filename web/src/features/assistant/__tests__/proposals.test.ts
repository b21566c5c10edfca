import { describe, expect, it, vi } from "vitest";
import type { Note, VisionBoard } from "@/lib/storage";
import { makeNote } from "@/testing/noteFactories";
import { applyProposal, localInstant, type ApplyEnvironment } from "../proposals/apply";
import { buildProposal, type ProposalContext } from "../proposals/build";
import { isValidProposal } from "../proposals/validity";

describe("isValidProposal", () => {
  const item = { content: "milk", checked: false, time: "09:30" };
  it.each([
    [{ kind: "edit_note", path: "a/b.md", before: "", after: "" }, true],
    [{ kind: "edit_note", path: "/abs.md", before: "", after: "" }, false],
    [{ kind: "edit_note", path: "a/../b.md", before: "", after: "" }, false],
    [{ kind: "edit_note", path: "a\\b.md", before: "", after: "" }, false],
    [{ kind: "edit_note", path: "  ", before: "", after: "" }, false],
    [{ kind: "edit_note", path: "a.md", before: 1, after: "" }, false],
    [{ kind: "create_note", path: "x.md", title: "X", folder: "", content: "" }, true],
    [{ kind: "create_note", path: "x.md", title: "X", folder: "./in", content: "" }, false],
    [{ kind: "create_todo_list", title: "Shop", date: "2024-02-29", time: "23:59", items: [item] }, true],
    [{ kind: "create_todo_list", title: "Shop", date: "2023-02-29", time: "12:00", items: [] }, false],
    [{ kind: "create_todo_list", title: "Shop", date: "2024-01-01", time: "24:00", items: [] }, false],
    [{ kind: "create_todo_list", title: "Shop", date: "2024-01-01", time: "9:00", items: [] }, false],
    [{ kind: "update_todo_list", listId: "l", listTitle: "Shop", setChecked: [{ content: "milk", checked: true }] }, true],
    [{ kind: "update_todo_list", listId: "l", listTitle: "Shop", title: null }, false],
    [{ kind: "restore_todo_list", listId: "l", listTitle: "S", snapshot: { title: "S", date: "2024-01-01", time: "12:00", items: "milk" } }, false],
    [{ kind: "restore_todo_list", listId: "l", listTitle: "S", snapshot: { title: { text: "S" }, items: [] } }, false],
    [{ kind: "restore_todo_list", listId: "l", listTitle: "S", snapshot: [] }, false],
    // What an older list held goes back as it was: no date or time, items of any shape.
    [{ kind: "restore_todo_list", listId: "l", listTitle: "S", snapshot: { title: "S", items: [item, { id: "j", content: "", checked: "no" }] } }, true],
    [{ kind: "restore_todo_list", listId: "l", listTitle: "S", snapshot: { title: "S", date: "2024-01-01", time: "12:00", items: [{ ...item, id: "i" }] } }, true],
    [{ kind: "update_calendar_entry", path: "e.md", fromDate: "2024-01-01", fromTime: "12:00", date: "2024-01-02", time: "08:00" }, true],
    [{ kind: "place_board_image", boardId: "1", boardName: "B", prompt: "a fox", model: "gpt-image-2", size: " " }, false],
    [{ kind: "remove_board_item", boardId: "1", boardName: "B", itemId: "i" }, true],
    [{ kind: "toString" }, false],
    [["edit_note"], false],
  ])("%j is valid: %s", (proposal, valid) => {
    expect(isValidProposal(proposal)).toBe(valid);
  });
});

function context(overrides: Partial<ProposalContext> = {}): ProposalContext {
  const notes = [
    makeNote({ path: "Plan.md", content: "one\n", createdAt: localInstant("2024-03-10", "09:00") }),
    makeNote({ path: "Ideas/Trip.md", content: "go\n" }),
  ];
  return {
    notes,
    activeNote: notes[1],
    todoLists: [
      {
        id: "l1",
        title: "Shopping",
        date: "2024-03-10",
        time: "12:00",
        items: [
          { id: "i1", content: "Milk", checked: false, time: "12:00" },
          { id: "i2", content: "Eggs", checked: false, time: "12:00" },
          { id: "i3", content: "Eggs", checked: true, time: "12:00" },
        ],
      },
    ],
    visionBoards: [{ id: "1", name: "My Vision Board", items: [] }],
    imageModel: "gpt-image-2",
    imageSize: "auto",
    today: "2024-03-01",
    ...overrides,
  };
}

describe("building a proposal", () => {
  it.each([
    ["propose_note_edit", { path: "Plan.md", content: "one\n" }, "That content is identical to the note as it stands."],
    ["propose_note_edit", { path: "Nope.md", content: "x" }, "There is no note at Nope.md."],
    ["propose_note_edit", { path: "Plan.md" }, "An edit needs the complete new content of the note."],
    ["propose_new_note", { title: "  ", content: "x" }, "A new note needs a title."],
    ["propose_new_note", { title: "X", folder: "a/../b" }, "A folder must stay inside the workspace. Do not use . or .. segments."],
    ["propose_todo_list", { title: "T", date: "2024-02-30" }, '"2024-02-30" is not a date. Use YYYY-MM-DD.'],
    ["propose_todo_list", { title: "T", time: "7pm" }, '"7pm" is not a time. Use HH:mm on a 24-hour clock.'],
    ["propose_todo_list_change", { list: "Groceries" }, 'There is no to-do list called "Groceries".'],
    ["propose_todo_list_change", { list: "shopping", title: " " }, "That change would not alter the list."],
    ["propose_todo_list_change", { list: "Shopping", setChecked: [{ content: "Eggs", checked: true }] }, '"Shopping" has more than one item that reads "Eggs". Rename one before changing it.'],
    ["propose_todo_list_change", { list: "Shopping", setChecked: [{ content: "milk", checked: true }] }, '"Shopping" has no item that reads "milk".'],
    ["propose_todo_list_change", { list: "Shopping", setChecked: [{ content: "Milk", checked: true }, { content: "Milk", checked: false }] }, 'The item "Milk" was named more than once in the same change.'],
    ["propose_calendar_entry_change", { path: "Plan.md", date: "2024-03-10" }, "That entry is already at that date and time."],
    ["propose_board_image", { prompt: "a fox", board: "Other" }, 'There is no vision board called "Other".'],
    ["propose_everything", {}, "There is no tool called propose_everything."],
  ])("%s with %j fails with the model's next step", (tool, args, message) => {
    expect(() => buildProposal(tool, args, context())).toThrow(message);
  });

  it("builds from the open note, the next free path and the defaults", () => {
    const ctx = context();
    expect(buildProposal("propose_note_edit", { content: "went\n" }, ctx)).toEqual({
      kind: "edit_note",
      path: "Ideas/Trip.md",
      before: "go\n",
      after: "went\n",
    });
    expect(buildProposal("propose_new_note", { title: "Plan", folder: "/" }, ctx)).toMatchObject({
      path: "Plan 2.md",
      folder: "",
      content: "",
    });
    expect(
      buildProposal("propose_todo_list_change", { list: "SHOPPING", setChecked: [{ content: "Milk", checked: true }], addItems: [{ content: " Tea " }, "x", { content: "" }] }, ctx),
    ).toEqual({
      kind: "update_todo_list",
      listId: "l1",
      listTitle: "Shopping",
      addItems: [{ content: "Tea", checked: false, time: "12:00" }],
      setChecked: [{ content: "Milk", checked: true }],
    });
    expect(buildProposal("propose_board_image", { prompt: "a fox" }, ctx)).toMatchObject({ boardId: "1", model: "gpt-image-2", size: "auto" });
    const two: VisionBoard[] = [...ctx.visionBoards, { id: "2", name: "Work", items: [] }];
    expect(() => buildProposal("propose_board_image", { prompt: "a fox" }, context({ visionBoards: two }))).toThrow(
      "There is more than one board. Ask the user which board to use.",
    );
  });
});

/** A note store in memory that checks like the real one: an id is a path. */
function environment(notes: Note[], focused: { path: string | null; isDirty: boolean } | null = null) {
  let current = [...notes];
  const boards: VisionBoard[] = [{ id: "1", name: "Board", items: [] }];
  const env: ApplyEnvironment = {
    notes: () => current,
    focusedNote: () => focused,
    updateNote: vi.fn(async (id, changes) => {
      const note = current.find((n) => n.id === id);
      if (!note) return null;
      const saved = { ...note, ...changes } as Note;
      current = current.map((n) => (n.id === id ? saved : n));
      return saved;
    }),
    addNote: vi.fn(async (input) => {
      const path = `${input.directory ? `${input.directory}/` : ""}${input.title}.md`;
      if (input.expectedPath !== path) throw new Error(`${input.expectedPath} is no longer available. Review the proposed note again.`);
      const note = makeNote({ path, content: input.content, createdAt: input.createdAt });
      current = [...current, note];
      return note;
    }),
    deleteNote: vi.fn(async (id) => {
      current = current.filter((n) => n.id !== id);
    }),
    replaceOpenNoteContent: vi.fn(() => true),
    boards: () => boards,
    updateBoard: vi.fn((id, changes) => Object.assign(boards.find((b) => b.id === id)!, changes)),
    generateImage: vi.fn(async () => ({ base64: "AAEC", mimeType: "image/webp", model: "gpt-image-2", requestId: "req_1" })),
    saveImage: vi.fn(async () => null),
    todos: null,
  };
  return { env, text: (path: string) => current.find((n) => n.path === path)?.content, boards };
}

describe("applying and undoing", () => {
  it("applies an edit, shows it in the editor, and undoes it only while the note is unchanged", async () => {
    const { env, text } = environment([makeNote({ path: "Plan.md", content: "one\n" })]);
    const outcome = await applyProposal({ kind: "edit_note", path: "Plan.md", before: "one\n", after: "two\n" }, env);
    expect(outcome).toEqual({
      summary: "Applied the edit to Plan.md",
      undo: { kind: "edit_note", path: "Plan.md", before: "two\n", after: "one\n" },
    });
    expect(text("Plan.md")).toBe("two\n");
    expect(env.replaceOpenNoteContent).toHaveBeenCalledWith("Plan.md", "one\n", "two\n");

    await env.updateNote("Plan.md", { content: "three\n" });
    await expect(applyProposal(outcome.undo, env)).rejects.toThrow(
      "Plan.md has changed since this was proposed. Ask again so the change is built on what the file says now.",
    );
    expect(text("Plan.md")).toBe("three\n");
  });

  it.each([
    ["an invalid proposal", { kind: "edit_note", path: "../x", before: "", after: "" }, null, "This saved proposal is invalid and was not applied."],
    ["a note that is gone", { kind: "edit_note", path: "Gone.md", before: "", after: "x" }, null, "Gone.md is no longer in the workspace."],
    ["an open note with unsaved text", { kind: "edit_note", path: "Plan.md", before: "one\n", after: "x" }, { path: "Plan.md", isDirty: true }, "Save Plan.md before applying this edit. The proposal was built from unsaved text."],
    ["a taken path", { kind: "create_note", path: "Plan 1.md", title: "Plan", folder: "", content: "" }, null, "Plan 1.md is no longer available. Review the proposed note again."],
    ["a moved entry", { kind: "update_calendar_entry", path: "Plan.md", fromDate: "2024-01-01", fromTime: "12:00", date: "2024-01-02", time: "12:00" }, null, "Plan.md moved after this change was proposed. Ask again before moving it."],
    ["a list without a to-do store", { kind: "delete_todo_list", listId: "l", listTitle: "L" }, null, "To-do lists are not available in this version of Plumea."],
  ])("refuses %s and writes nothing", async (_name, proposal, focused, message) => {
    const { env } = environment([makeNote({ path: "Plan.md", content: "one\n", createdAt: localInstant("2024-03-10", "09:00") })], focused);
    await expect(applyProposal(proposal, env)).rejects.toThrow(message);
    expect(env.updateNote).not.toHaveBeenCalled();
    expect(env.deleteNote).not.toHaveBeenCalled();
  });

  it("creates a calendar entry at its local time, and its undo deletes it", async () => {
    const { env, text } = environment([]);
    const outcome = await applyProposal(
      { kind: "create_calendar_entry", path: "Dentist.md", title: "Dentist", date: "2024-05-02", time: "08:15", content: "Bring card", folder: "" },
      env,
    );
    expect(outcome).toEqual({ summary: "Added Dentist.md on 2024-05-02", undo: { kind: "delete_note", path: "Dentist.md" } });
    expect(env.addNote).toHaveBeenCalledWith(expect.objectContaining({ createdAt: new Date(2024, 4, 2, 8, 15).toISOString() }));
    await expect(applyProposal(outcome.undo, env)).resolves.toEqual({ summary: "Deleted Dentist.md" });
    expect(text("Dentist.md")).toBeUndefined();
  });

  it("moves a calendar entry and back", async () => {
    const { env } = environment([makeNote({ path: "Plan.md", createdAt: localInstant("2024-03-10", "09:00") })]);
    const moved = await applyProposal(
      { kind: "update_calendar_entry", path: "Plan.md", fromDate: "2024-03-10", fromTime: "09:00", date: "2024-03-11", time: "10:30" },
      env,
    );
    expect(moved.summary).toBe("Moved Plan.md to 2024-03-11 at 10:30");
    await expect(applyProposal(moved.undo, env)).resolves.toMatchObject({ summary: "Moved Plan.md to 2024-03-10 at 09:00" });
  });

  it("places a generated image on its board, and the undo removes exactly that item", async () => {
    const { env, boards } = environment([]);
    const placed = await applyProposal(
      { kind: "place_board_image", boardId: "1", boardName: "Board", prompt: "a fox", model: "gpt-image-2", size: "auto" },
      env,
    );
    expect(env.generateImage).toHaveBeenCalledWith({ model: "gpt-image-2", prompt: "a fox", size: "auto" });
    expect(boards[0].items).toMatchObject([
      { type: "image", content: "data:image/webp;base64,AAEC", position: { x: 200, y: 100 }, size: { width: 250, height: 150 } },
    ]);
    expect(placed.summary).toBe('Added an image to "Board"');
    await expect(applyProposal(placed.undo, env)).resolves.toEqual({ summary: 'Removed the image from "Board"' });
    expect(boards[0].items).toEqual([]);
  });
});

describe("to-do list proposals", () => {
  function todoEnvironment() {
    const { env } = environment([]);
    let lists = [
      {
        id: "l1",
        title: "Shopping",
        date: "2024-03-10",
        time: "12:00",
        items: [
          { id: "i1", content: "Milk", checked: false, time: "", reminderEnabled: true, subItems: [{ id: "s", content: "oat", checked: false, time: "" }] },
        ],
      },
    ];
    env.todos = {
      lists: () => lists,
      addList: vi.fn(async (list) => {
        const created = { ...list, id: "l2" };
        lists = [...lists, created];
        return created;
      }),
      updateList: vi.fn(async (id, changes) => {
        lists = lists.map((list) => (list.id === id ? { ...list, ...changes } : list)) as typeof lists;
      }),
      deleteList: vi.fn(async (id) => {
        lists = lists.filter((list) => list.id !== id);
      }),
    };
    return { env, lists: () => lists };
  }

  it("ticks and adds items, and the undo puts the list back with what the snapshot does not record", async () => {
    const { env, lists } = todoEnvironment();
    const changed = await applyProposal(
      {
        kind: "update_todo_list",
        listId: "l1",
        listTitle: "Shopping",
        title: "Market",
        addItems: [{ content: "Tea", checked: false, time: "12:00" }],
        setChecked: [{ content: "Milk", checked: true }],
      },
      env,
    );
    expect(changed.summary).toBe('Changed the list "Shopping"');
    expect(lists()[0]).toMatchObject({ title: "Market", items: [{ content: "Milk", checked: true }, { content: "Tea" }] });
    expect(isValidProposal(changed.undo)).toBe(true);

    await expect(applyProposal(changed.undo, env)).resolves.toEqual({ summary: 'Put "Shopping" back' });
    expect(lists()[0]).toMatchObject({ title: "Shopping" });
    expect(lists()[0].items).toEqual([
      { id: "i1", content: "Milk", checked: false, time: "", reminderEnabled: true, subItems: [{ id: "s", content: "oat", checked: false, time: "" }] },
    ]);
  });

  it("creates a list whose undo deletes it, and refuses a tick whose item text is gone", async () => {
    const { env, lists } = todoEnvironment();
    const created = await applyProposal(
      { kind: "create_todo_list", title: "Trip", date: "2024-04-01", time: "12:00", items: [{ content: "Pack", checked: false, time: "08:00" }] },
      env,
    );
    expect(created).toEqual({ summary: 'Created the list "Trip"', undo: { kind: "delete_todo_list", listId: "l2", listTitle: "Trip" } });
    await applyProposal(created.undo, env);
    expect(lists().map((list) => list.id)).toEqual(["l1"]);
    await expect(
      applyProposal({ kind: "update_todo_list", listId: "l1", listTitle: "Shopping", setChecked: [{ content: "Bread", checked: true }] }, env),
    ).rejects.toThrow('The list "Shopping" no longer has an item that reads "Bread".');
  });
});

describe("records the to-do and board stores hold as they were written", () => {
  /** A to-do store in memory whose lists are whatever the test gives, the way a file may hold them. */
  function storeOf(initial: Record<string, unknown>[]) {
    const { env, boards } = environment([]);
    let lists = initial as unknown as ReturnType<NonNullable<ApplyEnvironment["todos"]>["lists"]>;
    env.todos = {
      lists: () => lists,
      addList: vi.fn(),
      updateList: vi.fn(async (id, changes) => {
        lists = lists.map((list) => (list.id === id ? { ...list, ...changes } : list));
      }),
      deleteList: vi.fn(),
    };
    return { env, boards, lists: () => JSON.parse(JSON.stringify(lists)) };
  }

  it.each([
    ["a list without items", { id: "l1", title: "Old" }],
    [
      "an older list: no time or date, an empty and an untimed item, a non-boolean tick",
      {
        id: "l1",
        title: "Old",
        date: "someday",
        items: [
          { id: "i1", content: "", checked: "yes", time: "" },
          { id: "i2", content: "Milk", checked: false, time: "9am", reminderEnabled: true, note: "kept" },
          { id: "i3", content: "Eggs", checked: false },
        ],
      },
    ],
  ])("changes %s, and the undo puts back exactly what was there", async (_name, list) => {
    const { env, lists } = storeOf([list]);
    const before = lists();
    const changed = await applyProposal(
      { kind: "update_todo_list", listId: "l1", listTitle: "Old", title: "New", addItems: [{ content: "Tea", checked: false, time: "12:00" }] },
      env,
    );
    expect(lists()[0]).toMatchObject({ title: "New" });
    expect(lists()[0].items.at(-1)).toMatchObject({ content: "Tea" });
    expect(isValidProposal(changed.undo)).toBe(true);
    // Stored with the conversation and read back, the undo is still there and still works.
    const stored = JSON.parse(JSON.stringify(changed.undo));
    expect(isValidProposal(stored)).toBe(true);
    await expect(applyProposal(stored, env)).resolves.toEqual({ summary: 'Put "Old" back' });
    expect(lists()).toEqual(before);
  });

  it("builds and applies a change and an image for records without items", async () => {
    const { env, boards } = storeOf([{ id: "l1", title: "Old", date: "2024-01-01", time: "12:00" }]);
    const bare = { id: "b1", name: "Bare" } as unknown as VisionBoard;
    boards.push(bare);
    const ctx = { ...context(), todoLists: env.todos!.lists(), visionBoards: [bare] };
    expect(buildProposal("propose_todo_list_change", { list: "old", addItems: [{ content: "Tea" }] }, ctx)).toMatchObject({
      kind: "update_todo_list",
      listId: "l1",
    });
    expect(() => buildProposal("propose_todo_list_change", { list: "old", setChecked: [{ content: "Tea", checked: true }] }, ctx)).toThrow(
      '"Old" has no item that reads "Tea".',
    );
    const placed = await applyProposal(
      { kind: "place_board_image", boardId: "b1", boardName: "Bare", prompt: "a fox", model: "gpt-image-2", size: "1024x1024" },
      env,
    );
    expect(bare.items).toHaveLength(1);
    await applyProposal(placed.undo, env);
    expect(bare.items).toEqual([]);
  });
});
