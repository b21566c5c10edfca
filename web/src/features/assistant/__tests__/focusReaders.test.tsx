import { act, configure, render, waitFor } from "@testing-library/react";
import { Profiler, useState } from "react";
import { MemoryRouter } from "react-router";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { usePublishWorkspaceFocus, WorkspaceFocusProvider, type FocusTarget } from "@/lib/focus";
import { TodoProvider } from "@/lib/todos";
import type { MemoryShell } from "@/testing/memoryShell";
import { endShellCase, startShellCase } from "@/testing/pageStubs";
import { rememberWorkspace, StorageProviders } from "@/testing/renderStorage";
import { AssistantProvider } from "../AssistantProvider";
import { useAssistantConversations, type AssistantConversations } from "../useAssistantConversations";

configure({ asyncUtilTimeout: 15_000 });
vi.setConfig({ testTimeout: 30_000 });

let shell: MemoryShell;
beforeEach(() => {
  shell = startShellCase();
});
afterEach(endShellCase);

const note = (path: string, content: string): FocusTarget => ({
  kind: "note",
  path,
  title: path.replace(/\.md$/, ""),
  content,
  isDirty: true,
  isNew: false,
  directory: "",
});

it("draws the assistant again when its conversation changes, not for every key typed in the open note", async () => {
  rememberWorkspace(shell, "/home/user/Focus", { "a.md": "x", "b.md": "y" });
  const latest: { chat?: AssistantConversations; type?: (target: FocusTarget) => void } = {};
  function Editor() {
    const [target, setTarget] = useState(() => note("a.md", "x"));
    latest.type = setTarget;
    usePublishWorkspaceFocus(target);
    return null;
  }
  function Probe() {
    latest.chat = useAssistantConversations();
    return null;
  }
  let drawn = 0;
  render(
    <StorageProviders>
      <TodoProvider>
        <MemoryRouter initialEntries={["/"]}>
          <WorkspaceFocusProvider>
            <Editor />
            <Profiler id="assistant" onRender={() => drawn++}>
              <AssistantProvider>
                <Probe />
              </AssistantProvider>
            </Profiler>
          </WorkspaceFocusProvider>
        </MemoryRouter>
      </TodoProvider>
    </StorageProviders>,
  );
  await waitFor(() => expect(latest.chat?.key).toBe("note:a.md"));
  await waitFor(() => expect(latest.chat?.loaded).toBe(true));
  const before = drawn;
  for (const text of ["xa", "xab", "xabc", "xabcd"]) act(() => latest.type!(note("a.md", text)));
  expect(drawn).toBe(before);
  expect(latest.chat!.label).toBe("a");
  act(() => latest.type!(note("b.md", "y")));
  expect(latest.chat!.key).toBe("note:b.md");
  expect(latest.chat!.label).toBe("b");
  expect(drawn).toBeGreaterThan(before);
});
