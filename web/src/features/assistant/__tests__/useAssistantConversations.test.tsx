import { act, configure, render, waitFor } from "@testing-library/react";
import { MemoryRouter } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { WorkspaceFocusProvider } from "@/lib/focus";
import { NOTE_PATH_CHANGED } from "@/lib/storage";
import { TodoProvider } from "@/lib/todos";
import type { MemoryShell } from "@/testing/memoryShell";
import { endShellCase, startShellCase } from "@/testing/pageStubs";
import { rememberWorkspace, StorageProviders } from "@/testing/renderStorage";
import { AssistantProvider } from "../AssistantProvider";
import { CONVERSATIONS_STORAGE_KEY } from "../conversations";
import { useAssistantConversations, type AssistantConversations } from "../useAssistantConversations";

configure({ asyncUtilTimeout: 15_000 });
vi.setConfig({ testTimeout: 30_000 });

let shell: MemoryShell;
let count = 0;
const question = (id: string, content: string) => ({ id, role: "user" as const, content, createdAt: 1 });

beforeEach(() => {
  shell = startShellCase();
});
afterEach(endShellCase);

function open(files: Record<string, string>) {
  const folder = `/home/user/Chat ${++count}`;
  rememberWorkspace(shell, folder, files);
  const latest: { current?: AssistantConversations } = {};
  function Probe() {
    latest.current = useAssistantConversations();
    return null;
  }
  const view = render(
    <StorageProviders>
      <TodoProvider>
        <MemoryRouter initialEntries={["/tags"]}>
          <WorkspaceFocusProvider>
            <AssistantProvider>
              <Probe />
            </AssistantProvider>
          </WorkspaceFocusProvider>
        </MemoryRouter>
      </TodoProvider>
    </StorageProviders>,
  );
  return { folder, chat: () => latest.current!, unmount: view.unmount };
}

const envelope = (conversations: Record<string, unknown>) => JSON.stringify({ version: 1, conversations });
const stored = (text: string | null) => (text ? JSON.parse(text).conversations : null);

describe("conversations another device changes", () => {
  it("shows a conversation another device continued when the window comes back", async () => {
    const mine = { "note:a.md": { updatedAt: 2, messages: [question("n", "About a")] } };
    const { folder, chat } = open({ ".plumea/ai-conversations.json": envelope(mine) });
    await waitFor(() => expect(chat().key).toBe("section:tags"));
    // Loaded and saved once: the local copy is written with the file.
    await waitFor(() => expect(stored(localStorage.getItem(CONVERSATIONS_STORAGE_KEY))).toEqual(mine));
    const theirs = { updatedAt: 9, messages: [question("t", "Asked on the laptop")] };
    shell.writeOutside(
      `${folder}/.plumea/ai-conversations.json`,
      envelope({ ...mine, "section:tags": theirs }),
    );
    act(() => void window.dispatchEvent(new Event("focus")));
    await waitFor(() => expect(chat().messages.map((m) => m.content)).toEqual(["Asked on the laptop"]));
    await waitFor(() =>
      expect(Object.keys(stored(shell.read(`${folder}/.plumea/ai-conversations.json`))).sort()).toEqual([
        "note:a.md",
        "section:tags",
      ]),
    );
  });
});

describe("stored conversations", () => {
  it("loads the workspace file, and writes each change to the file and to local storage", async () => {
    const { folder, chat } = open({
      ".plumea/ai-conversations.json": envelope({ "section:tags": { updatedAt: 3, messages: [question("a", "Old")] } }),
    });
    await waitFor(() => expect(chat().messages.map((m) => m.content)).toEqual(["Old"]));
    expect(chat().key).toBe("section:tags");
    expect(chat().label).toBe("Tags");

    act(() => chat().setMessages([...chat().messages, question("b", "New")]));
    await waitFor(() =>
      expect(stored(shell.read(`${folder}/.plumea/ai-conversations.json`))["section:tags"].messages).toHaveLength(2),
    );
    expect(stored(localStorage.getItem(CONVERSATIONS_STORAGE_KEY))["section:tags"].messages).toHaveLength(2);

    act(() => chat().newChat());
    await waitFor(() => expect(stored(shell.read(`${folder}/.plumea/ai-conversations.json`))).toEqual({}));
  });

  it("falls back to the local copy when the workspace has none, and follows a renamed note", async () => {
    localStorage.setItem(
      CONVERSATIONS_STORAGE_KEY,
      envelope({ "note:old.md": { updatedAt: 1, messages: [question("a", "About old")] }, "section:tags": { messages: [question("t", "Tags?")] } }),
    );
    const { folder, chat } = open({});
    await waitFor(() => expect(chat().messages.map((m) => m.content)).toEqual(["Tags?"]));
    act(() => {
      window.dispatchEvent(new CustomEvent(NOTE_PATH_CHANGED, { detail: { from: "old.md", to: "Ideas/new.md" } }));
    });
    await waitFor(() => expect(Object.keys(stored(shell.read(`${folder}/.plumea/ai-conversations.json`)) ?? {})).toContain("note:Ideas/new.md"));
    expect(Object.keys(stored(localStorage.getItem(CONVERSATIONS_STORAGE_KEY)))).not.toContain("note:old.md");
  });

  it("still writes a change made just before the page goes away", async () => {
    const { chat, unmount } = open({});
    await waitFor(() => expect(chat().loaded).toBe(true));
    act(() => chat().setMessages([question("q", "Last words")]));
    unmount();
    expect(stored(localStorage.getItem(CONVERSATIONS_STORAGE_KEY))["section:tags"].messages[0].content).toBe("Last words");
  });
});
