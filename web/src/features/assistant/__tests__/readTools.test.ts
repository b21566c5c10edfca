import { describe, expect, it } from "vitest";
import type { WorkspaceFocus } from "@/lib/focus";
import { makeNote } from "@/testing/noteFactories";
import { buildCurrentView, currentViewMessage, wantsVisibleContent } from "../currentView";
import { executeReadTool } from "../readTools";
import type { VisionBoard } from "@/lib/storage";
import type { AssistantTodoList, WorkspaceSnapshot } from "../workspaceData";

const many = Array.from({ length: 30 }, (_, i) =>
  makeNote({ path: `Log/Day ${i}.md`, content: `walked\nwalked again`, updatedAt: `2024-01-${String(i + 1).padStart(2, "0")}` }),
);
const plan = makeNote({ path: "Ideas/Plan.md", title: "Garden Plan", content: "x".repeat(300) + "\nno match here" });

function data(overrides: Partial<WorkspaceSnapshot> = {}): WorkspaceSnapshot {
  return {
    notes: [plan, ...many],
    activeNote: plan,
    focus: { section: "notes", target: null },
    todoLists: [],
    visionBoards: [],
    ...overrides,
  };
}
const output = (name: string, args: Record<string, unknown>, snapshot = data()) =>
  JSON.parse(executeReadTool(name, args, snapshot, new Date(2024, 0, 10)).output);

describe("read tools", () => {
  it.each([
    [0, 1],
    [100, 25],
    ["7", 25],
    [3.9, 3],
  ])("search_notes with limit %j returns at most %i notes", (limit, count) => {
    expect(output("search_notes", { query: "walked", limit }).matches).toHaveLength(count);
  });

  it("matches a title in another letter case with no lines, and counts in the summary", () => {
    const result = executeReadTool("search_notes", { query: " GARDEN " }, data());
    expect(JSON.parse(result.output).matches).toEqual([{ path: "Ideas/Plan.md", title: "Garden Plan", titleMatched: true, lines: [] }]);
    expect(result.summary).toBe('Searched notes for "GARDEN", 1 match');
    expect(() => executeReadTool("search_notes", { query: "   " }, data())).toThrow("A search needs something to search for.");
    const long = output("search_notes", { query: "xxx" }).matches[0].lines[0];
    expect(long).toHaveLength(243);
    expect(long.endsWith("...")).toBe(true);
  });

  it("reads the editor's copy of a new note, and the stored text when named by path", () => {
    const focus: WorkspaceFocus = {
      section: "notes",
      target: { kind: "note", path: null, title: " ", content: "draft", isDirty: true, isNew: true, directory: "" },
    };
    const unsaved = executeReadTool("read_note", {}, data({ focus }));
    expect(JSON.parse(unsaved.output)).toMatchObject({ path: null, title: "Untitled", content: "draft", isNew: true });
    expect(unsaved.summary).toBe("Read the unsaved open note with unsaved changes");
    expect(output("read_note", { path: "Ideas/Plan.md" }, data({ focus })).content).toBe(plan.content);
    expect(() => executeReadTool("read_note", { path: "No.md" }, data())).toThrow("There is no note at No.md.");
  });

  it("lists a folder written with slashes, and all notes for a lone slash", () => {
    const inLog = executeReadTool("list_notes", { folder: "/Log/", limit: 2 }, data());
    expect(JSON.parse(inLog.output).notes.map((n: { path: string }) => n.path)).toEqual(["Log/Day 29.md", "Log/Day 28.md"]);
    expect(inLog.summary).toBe("Listed 2 notes in /Log/");
    expect(output("list_notes", { folder: "/" })).toMatchObject({ folder: "/", totalNotes: 31 });
  });

  it("finds calendar entries in a range, and none for a day that does not exist", () => {
    const dated = makeNote({ path: "Dentist.md", createdAt: new Date(2024, 0, 12, 8, 30).toISOString() });
    const snapshot = data({ notes: [dated] });
    expect(output("list_calendar_entries", { from: "2024-01-12", to: "2024-01-12" }, snapshot).entries).toEqual([
      { path: "Dentist.md", title: "Dentist", date: "2024-01-12", time: "08:30" },
    ]);
    expect(output("list_calendar_entries", {}, snapshot).entries).toHaveLength(1);
    expect(output("list_calendar_entries", { from: "2024-02-30" }, snapshot).entries).toEqual([]);
  });
});

describe("the view block", () => {
  const focus: WorkspaceFocus = {
    section: "notes",
    target: { kind: "note", path: "Ideas/Plan.md", title: "Garden Plan", content: "dig", isDirty: true, isNew: false, directory: "Ideas" },
  };
  const view = buildCurrentView(data({ focus }));

  it.each([
    ["summarise it", true],
    ["Hello there", false],
    ["what about my garden plan?", true],
    ["Is this done", true],
    ["itself", false],
  ])("%j sends the visible content: %s", (question, wanted) => {
    expect(wantsVisibleContent(question, view)).toBe(wanted);
  });

  it("labels the open note and marks the block as reference data", () => {
    expect(view.label).toBe("Ideas/Plan.md (unsaved changes)");
    const lines = currentViewMessage("summarise it", view).content.split("\n");
    expect(lines[0]).toBe("<plumea_current_view>");
    expect(JSON.parse(lines[2])).toMatchObject({ kind: "note", visibleContent: { content: "dig" } });
  });

  it("describes the Tags page as a plain section", () => {
    const tags = buildCurrentView(data({ focus: { section: "tags", target: null } }));
    expect(tags).toEqual({ label: "tags", metadata: { section: "tags", kind: "section" }, visibleContent: null });
  });
});

describe("records without items", () => {
  const bareList = { id: "l1", title: "Old", date: "2024-01-01", time: "12:00" } as unknown as AssistantTodoList;
  const bareBoard = { id: "b1", name: "Bare" } as unknown as VisionBoard;
  const snapshot = (focus: WorkspaceFocus) => data({ focus, todoLists: [bareList], visionBoards: [bareBoard] });

  it("reads a list and a board without items as empty, in the view and the tools", () => {
    expect(buildCurrentView(snapshot({ section: "todos", target: { kind: "todo-list", listId: "l1" } })).visibleContent).toMatchObject({
      items: [],
      truncated: false,
    });
    expect(buildCurrentView(snapshot({ section: "vision-board", target: { kind: "vision-board", boardId: "b1" } })).visibleContent).toMatchObject({
      items: [],
      truncated: false,
    });
    expect(output("list_todos", {}, snapshot({ section: "todos", target: null })).lists[0].items).toEqual([]);
  });

  it("names the to-do page when no list is chosen", () => {
    expect(buildCurrentView(snapshot({ section: "todos", target: { kind: "todo-list", listId: null } })).label).toBe("To-Do");
  });
});
