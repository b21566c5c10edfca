import { describe, expect, it } from "vitest";
import type { WorkspaceFocus } from "@/lib/focus";
import {
  conversationKey,
  conversationSubject,
  moveNoteConversation,
  readConversations,
  removeNoteConversation,
  withMessages,
} from "../conversations";
import type { ConversationsMap } from "../types";

const good = { id: "m1", role: "user", content: "Hi", createdAt: 5 };
const edit = { kind: "edit_note", path: "a.md", before: "x", after: "y" };

describe("reading stored conversations", () => {
  it.each([
    ["a numeric id", { ...good, id: 7 }],
    ["a missing createdAt", { id: "m1", role: "user", content: "Hi" }],
    ["a role outside the four", { ...good, role: "system" }],
    ["a proposal failing the rules", { ...good, role: "proposal", proposal: { ...edit, path: "../x.md" } }],
    ["a proposal without one", { ...good, role: "proposal" }],
    ["a value that is not an object", "hello"],
  ])("drops a message with %s, and the conversation it leaves empty", (_name, message) => {
    expect(
      readConversations({
        version: 1,
        conversations: { "note:a.md": { updatedAt: 1, messages: [message] } },
      }),
    ).toEqual({});
  });

  it.each([null, 3, { conversations: [] }, { conversations: "x" }])(
    "reads %j as no conversations",
    (stored) => {
      expect(readConversations(stored)).toEqual({});
    },
  );

  it("keeps only known members, and takes the last message's time when updatedAt is missing", () => {
    const map = readConversations({
      conversations: {
        "section:notes": {
          messages: [
            { ...good, extra: 1, failed: false, toolName: 3 },
            {
              id: "p1",
              role: "proposal",
              content: "Proposed",
              createdAt: 9,
              proposal: edit,
              proposalStatus: "applied",
              undo: { kind: "bogus" },
              failed: true,
            },
          ],
        },
        skipped: "not an object",
      },
    });
    expect(map).toEqual({
      "section:notes": {
        updatedAt: 9,
        messages: [
          good,
          {
            id: "p1",
            role: "proposal",
            content: "Proposed",
            createdAt: 9,
            proposal: edit,
            proposalStatus: "applied",
            failed: true,
          },
        ],
      },
    });
  });
});

describe("conversation key and subject", () => {
  const note = (path: string | null, title: string) =>
    ({
      kind: "note",
      path,
      title,
      content: "",
      isDirty: false,
      isNew: path === null,
      directory: "",
    }) as const;
  it.each<[string, WorkspaceFocus, string, string]>([
    [
      "a saved note",
      { section: "notes", target: note("Ideas/plan.md", "Plan") },
      "note:Ideas/plan.md",
      "Plan",
    ],
    ["a new, unsaved note", { section: "notes", target: note(null, "Draft") }, "section:notes", "Draft"],
    ["a note without a title", { section: "notes", target: note("a.md", " ") }, "note:a.md", "Notes"],
    [
      "a section",
      { section: "markdown-cheatsheet", target: null },
      "section:markdown-cheatsheet",
      "Markdown Cheat Sheet",
    ],
    [
      "the to-do section",
      { section: "todos", target: { kind: "todo-list", listId: "l1" } },
      "section:todos",
      "To-Do",
    ],
  ])("%s", (_name, focus, key, subject) => {
    expect(conversationKey(focus)).toBe(key);
    expect(conversationSubject(focus)).toBe(subject);
  });
});

describe("changing conversations", () => {
  const conversation = {
    updatedAt: 1,
    messages: [{ id: "m", role: "user" as const, content: "q", createdAt: 1 }],
  };
  const map: ConversationsMap = {
    "note:old.md": conversation,
    "note:new.md": { ...conversation, updatedAt: 2 },
  };

  it("moves a renamed note's conversation over the one at the new path, and removes a deleted note's", () => {
    const moved = moveNoteConversation(map, "old.md", "new.md");
    expect(moved).toEqual({ "note:new.md": conversation });
    expect(removeNoteConversation(moved, "new.md")).toEqual({});
    expect(moveNoteConversation(map, "old.md", "old.md")).toBe(map);
  });

  it("removes a conversation set to no messages", () => {
    expect(withMessages(map, "note:old.md", [], 5)).toEqual({ "note:new.md": map["note:new.md"] });
    expect(withMessages({}, "section:tags", conversation.messages, 5)).toEqual({
      "section:tags": { messages: conversation.messages, updatedAt: 5 },
    });
  });
});
