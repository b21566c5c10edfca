import { act, renderHook, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { StreamTextRequest } from "@/lib/ai";
import type { TextResult } from "@/lib/bridge";
import type { CurrentViewContext } from "../currentView";
import type { AssistantMessage } from "../types";
import { useAssistantChat, type AssistantChatOptions } from "../useAssistantChat";

// A fake of the stream wrapper: each call waits until the test answers it.
const ai = vi.hoisted(() => ({
  calls: [] as {
    request: StreamTextRequest;
    resolve: (r: TextResult) => void;
    reject: (e: unknown) => void;
  }[],
  cancelled: [] as string[],
}));

vi.mock("@/lib/ai", async (importOriginal) => ({
  ...(await importOriginal<typeof import("@/lib/ai")>()),
  getOpenAiKeyStatus: async () => ({ saved: true, masked: "sk-••••abcd" }),
  cancelOpenAiStream: async (streamId: string) => {
    ai.cancelled.push(streamId);
    return null;
  },
  streamOpenAiText: (request: StreamTextRequest) =>
    new Promise<TextResult>((resolve, reject) => ai.calls.push({ request, resolve, reject })),
}));
vi.mock("@/lib/storage", async (importOriginal) => ({
  ...(await importOriginal<typeof import("@/lib/storage")>()),
  isDesktopEnvironment: () => true,
}));

const reply = (text: string, toolCalls: TextResult["toolCalls"] = [], cancelled = false): TextResult => ({
  text,
  toolCalls,
  model: "gpt-5.6-sol",
  responseId: "resp_1",
  usage: { inputTokens: 1, outputTokens: 1, totalTokens: 2 },
  cancelled,
});

const view: CurrentViewContext = {
  label: "tags",
  metadata: { section: "tags", kind: "section" },
  visibleContent: null,
};

function setup(initial: AssistantMessage[] = []) {
  const store = { messages: initial };
  const execute = vi.fn(async () => ({ output: "{}", summary: 'Searched notes for "plan", 1 match' }));
  const hook = renderHook(
    (props: { key: string }) =>
      useAssistantChat({
        conversationKey: props.key,
        messages: store.messages,
        onMessagesChange: (update) => {
          store.messages = update(store.messages);
        },
        executeTool: execute,
        tools: [],
        currentView: view,
      } satisfies AssistantChatOptions),
    { initialProps: { key: "section:tags" } },
  );
  return { store, hook, execute };
}

beforeEach(() => {
  ai.calls.length = 0;
  ai.cancelled.length = 0;
});

describe("the assistant chat", () => {
  it("streams the reply, runs the tools it asks for and stores the lookup and the answer", async () => {
    const { store, hook } = setup();
    await waitFor(() => expect(hook.result.current.availability).toBe("ready"));
    act(() => hook.result.current.sendMessage("  Where is my plan?  "));
    expect(store.messages).toMatchObject([{ role: "user", content: "Where is my plan?" }]);
    expect(hook.result.current.status).toBe("sending");

    const first = ai.calls[0];
    expect(first.request.input.at(-2)).toMatchObject({
      role: "user",
      content: expect.stringContaining("<plumea_current_view>"),
    });
    act(() => first.request.onDelta("Looking"));
    expect(hook.result.current.streamingText).toBe("Looking");
    await act(async () =>
      first.resolve(
        reply("Looking", [{ callId: "c1", name: "search_notes", arguments: '{"query":"plan"}' }]),
      ),
    );

    await waitFor(() => expect(ai.calls).toHaveLength(2));
    // Both turns use one stream id, and the live text keeps their texts apart.
    expect(ai.calls[1].request.streamId).toBe(first.request.streamId);
    act(() => ai.calls[1].request.onDelta("It is in Ideas."));
    expect(hook.result.current.streamingText).toBe("Looking\n\nIt is in Ideas.");
    await act(async () => ai.calls[1].resolve(reply("It is in Ideas.")));

    await waitFor(() => expect(hook.result.current.status).toBe("idle"));
    expect(store.messages.map(({ role, content }) => [role, content])).toEqual([
      ["user", "Where is my plan?"],
      ["tool", 'Searched notes for "plan", 1 match'],
      ["assistant", "Looking\n\nIt is in Ideas."],
    ]);
    expect(hook.result.current.streamingText).toBe("");
  });

  it("adds the reply to the conversation as it stands then, keeping a card's outcome written meanwhile", async () => {
    const card: AssistantMessage = {
      id: "card",
      role: "proposal",
      content: "Proposed",
      createdAt: 0,
      proposal: { kind: "delete_todo_list", listId: "l1", listTitle: "Groceries" },
      proposalStatus: "pending",
    };
    const { store, hook } = setup([card]);
    await waitFor(() => expect(hook.result.current.availability).toBe("ready"));
    act(() => hook.result.current.sendMessage("Anything else?"));
    // An apply ends in the same frame as the reply: the chat has not been drawn with it.
    await act(async () => {
      store.messages = store.messages.map((m) =>
        m.id === "card" ? { ...m, proposalStatus: "applied", content: 'Deleted the list "Groceries"' } : m,
      );
      ai.calls[0].resolve(reply("Done."));
    });
    await waitFor(() => expect(hook.result.current.status).toBe("idle"));
    expect(store.messages.map(({ role, proposalStatus }) => [role, proposalStatus])).toEqual([
      ["proposal", "applied"],
      ["user", undefined],
      ["assistant", undefined],
    ]);
  });

  it("turns Stop into the text so far with a stopped line before it", async () => {
    const { store, hook } = setup();
    await waitFor(() => expect(hook.result.current.availability).toBe("ready"));
    act(() => hook.result.current.sendMessage("Tell me a story"));
    act(() => ai.calls[0].request.onDelta("Once upon"));
    act(() => hook.result.current.cancel());
    expect(ai.cancelled).toEqual([ai.calls[0].request.streamId]);
    await act(async () => ai.calls[0].resolve(reply("Once upon", [], true)));
    await waitFor(() => expect(hook.result.current.status).toBe("idle"));
    expect(store.messages.slice(1)).toMatchObject([
      { role: "tool", content: "You stopped this reply part way through", toolName: "stopped" },
      { role: "assistant", content: "Once upon" },
    ]);
  });

  it("shows a failed question's error with its request id and offers to try again", async () => {
    const { store, hook } = setup();
    await waitFor(() => expect(hook.result.current.availability).toBe("ready"));
    act(() => hook.result.current.sendMessage("Hello"));
    await act(async () =>
      ai.calls[0].reject({ kind: "rateLimit", message: "Slow down.", requestId: "req_9", status: 429 }),
    );
    await waitFor(() => expect(hook.result.current.status).toBe("error"));
    expect(hook.result.current.error).toBe("Slow down. (request req_9)");
    hook.rerender({ key: "section:tags" });
    expect(hook.result.current.canRetry).toBe(true);
    expect(store.messages).toHaveLength(1);

    act(() => hook.result.current.retry());
    expect(ai.calls).toHaveLength(2);
    expect(store.messages).toHaveLength(1);
  });

  it("drops a running question when the conversation changes", async () => {
    const { store, hook } = setup();
    await waitFor(() => expect(hook.result.current.availability).toBe("ready"));
    act(() => hook.result.current.sendMessage("Hello"));
    const streamId = ai.calls[0].request.streamId;
    hook.rerender({ key: "note:a.md" });
    expect(hook.result.current.status).toBe("idle");
    expect(ai.cancelled).toEqual([streamId]);
    await act(async () => ai.calls[0].resolve(reply("Late answer")));
    expect(store.messages).toHaveLength(1);
  });
});
