import { describe, expect, it, vi } from "vitest";
import { runToolLoop, ToolRoundsExceededError, type RequestItem, type ToolLoopOptions } from "../toolLoop";

type Reply = { text: string; toolCalls: { callId: string; name: string; arguments: string }[] };
const call = (name: string, args = "{}", callId = `c-${name}`) => ({ callId, name, arguments: args });

function loop(replies: Reply[], overrides: Partial<ToolLoopOptions> = {}) {
  const sent: RequestItem[][] = [];
  const send = vi.fn(async (items: RequestItem[]) => {
    sent.push(structuredClone(items));
    return replies.shift() ?? { text: "", toolCalls: [call("search_notes")] };
  });
  const execute = vi.fn(async (name: string) => ({ output: `{"ran":"${name}"}`, summary: `Ran ${name}` }));
  const run = runToolLoop({
    messages: [
      { role: "user", content: "first" },
      { role: "assistant", content: "answer" },
      { role: "user", content: "second" },
    ],
    context: [{ role: "user", content: "<view>" }],
    tools: [],
    send,
    execute,
    isAbandoned: () => false,
    ...overrides,
  });
  return { run, sent, send, execute };
}

describe("the tool loop", () => {
  it("puts the view block before the last question and finishes on a reply without tool calls", async () => {
    const { run, sent } = loop([{ text: "  Done.  ", toolCalls: [] }]);
    await expect(run).resolves.toEqual({ text: "Done.", toolRuns: [], stoppedEarly: false });
    expect(sent[0].map((item) => ("content" in item ? item.content : ""))).toEqual([
      "first",
      "answer",
      "<view>",
      "second",
    ]);
  });

  it("joins the texts of several turns and feeds back each call and its output in order", async () => {
    const { run, sent } = loop([
      { text: "Let me look.", toolCalls: [call("search_notes", '{"query":"x"}'), call("read_note")] },
      { text: "Found it.", toolCalls: [] },
    ]);
    const result = await run;
    expect(result.text).toBe("Let me look.\n\nFound it.");
    expect(result.toolRuns.map((toolRun) => toolRun.arguments)).toEqual([{ query: "x" }, {}]);
    expect(sent[1].slice(4)).toEqual([
      { role: "assistant", content: "Let me look." },
      { type: "function_call", call_id: "c-search_notes", name: "search_notes", arguments: '{"query":"x"}' },
      { type: "function_call_output", call_id: "c-search_notes", output: '{"ran":"search_notes"}' },
      { type: "function_call", call_id: "c-read_note", name: "read_note", arguments: "{}" },
      { type: "function_call_output", call_id: "c-read_note", output: '{"ran":"read_note"}' },
    ]);
  });

  it.each([
    [
      "not JSON",
      "{oops",
      "The arguments were not valid JSON. Try the call again.",
      "The assistant sent arguments that could not be read",
      0,
    ],
    ["an array", "[1]", '{"ran":"list_notes"}', "Ran list_notes", 1],
    ["null", "null", '{"ran":"list_notes"}', "Ran list_notes", 1],
  ])("arguments that are %s", async (_name, args, output, summary, executions) => {
    const { run, sent, execute } = loop([
      { text: "", toolCalls: [call("list_notes", args)] },
      { text: "ok", toolCalls: [] },
    ]);
    const result = await run;
    expect(execute).toHaveBeenCalledTimes(executions);
    if (executions) expect(execute).toHaveBeenCalledWith("list_notes", {});
    expect(result.toolRuns[0]).toMatchObject({ arguments: {}, summary, failed: executions === 0 });
    expect(sent[1].at(-1)).toMatchObject({ output });
  });

  it("reports a failing tool to the model and goes on with the next call", async () => {
    const execute = vi
      .fn()
      .mockRejectedValueOnce(new Error("There is no note at x.md."))
      .mockRejectedValueOnce("plain words")
      .mockResolvedValue({ output: "{}", summary: "Read y.md" });
    const { run, sent } = loop(
      [
        {
          text: "",
          toolCalls: [
            call("read_note", "{}", "a"),
            call("read_note", "{}", "b"),
            call("read_note", "{}", "c"),
          ],
        },
        { text: "ok", toolCalls: [] },
      ],
      { execute },
    );
    const result = await run;
    expect(result.toolRuns.map(({ summary, failed }) => [summary, failed])).toEqual([
      ["There is no note at x.md.", true],
      ["plain words", true],
      ["Read y.md", false],
    ]);
    expect(sent[1].filter((item) => "output" in item).map((item) => "output" in item && item.output)).toEqual(
      ["The tool failed: There is no note at x.md.", "The tool failed: plain words", "{}"],
    );
  });

  it("fails after five turns of tools without any text", async () => {
    const { run, send } = loop([]);
    await expect(run).rejects.toThrow(new ToolRoundsExceededError(5).message);
    expect(send).toHaveBeenCalledTimes(5);
    expect(new ToolRoundsExceededError(5).message).toBe(
      "The assistant used tools 5 times without answering. Try asking something narrower.",
    );
  });

  it("ends early with the text so far when the turns run out or the run is abandoned", async () => {
    const limited = loop([{ text: "Partly.", toolCalls: [call("list_notes")] }]);
    await expect(limited.run).resolves.toMatchObject({ text: "Partly.", stoppedEarly: true });
    expect(limited.send).toHaveBeenCalledTimes(5);

    const abandoned = loop([{ text: "Looking.", toolCalls: [call("list_notes")] }], {
      isAbandoned: () => true,
    });
    await expect(abandoned.run).resolves.toMatchObject({ text: "Looking.", stoppedEarly: true });
    expect(abandoned.send).toHaveBeenCalledTimes(1);
  });
});
