import type { TextResult } from "@/lib/bridge";
import type { Proposal } from "./proposals/types";

export interface MessageItem {
  role: "user" | "assistant";
  content: string;
}

export type RequestItem =
  | MessageItem
  | { type: "function_call"; call_id: string; name: string; arguments: string }
  | { type: "function_call_output"; call_id: string; output: string };

export interface ToolExecution {
  output: string;
  summary: string;
  proposal?: Proposal;
}

export interface ToolRun {
  name: string;
  arguments: Record<string, unknown>;
  summary: string;
  failed: boolean;
  proposal?: Proposal;
}

export interface ToolLoopResult {
  text: string;
  toolRuns: ToolRun[];
  stoppedEarly: boolean;
}

export type ExecuteTool = (name: string, args: Record<string, unknown>) => Promise<ToolExecution>;

export interface ToolLoopOptions {
  messages: MessageItem[];
  context: RequestItem[];
  tools: unknown[];
  send: (items: RequestItem[], tools: unknown[]) => Promise<Pick<TextResult, "text" | "toolCalls">>;
  execute: ExecuteTool;
  maxRounds?: number;
  isAbandoned: () => boolean;
}

export const MAX_TOOL_ROUNDS = 5;

export class ToolRoundsExceededError extends Error {
  constructor(rounds: number) {
    super(`The assistant used tools ${rounds} times without answering. Try asking something narrower.`);
    this.name = "ToolRoundsExceededError";
  }
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  value !== null && typeof value === "object" && !Array.isArray(value);

function errorMessage(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (isRecord(error) && typeof error.message === "string") return error.message;
  return String(error);
}

/** The context (the view block) goes just before the question it belongs to. */
function initialItems(messages: MessageItem[], context: RequestItem[]): RequestItem[] {
  const items: RequestItem[] = messages.map((message) => ({ ...message }));
  if (context.length === 0) return items;
  let lastUser = -1;
  items.forEach((item, index) => {
    if ("role" in item && item.role === "user") lastUser = index;
  });
  items.splice(lastUser === -1 ? 0 : lastUser, 0, ...context);
  return items;
}

async function runCall(
  call: { callId: string; name: string; arguments: string },
  execute: ExecuteTool,
): Promise<{ output: string; run: ToolRun }> {
  let parsed: unknown;
  try {
    parsed = JSON.parse(call.arguments);
  } catch {
    return {
      output: "The arguments were not valid JSON. Try the call again.",
      run: {
        name: call.name,
        arguments: {},
        summary: "The assistant sent arguments that could not be read",
        failed: true,
      },
    };
  }
  const args = isRecord(parsed) ? parsed : {};
  try {
    const result = await execute(call.name, args);
    const run: ToolRun = { name: call.name, arguments: args, summary: result.summary, failed: false };
    if (result.proposal) run.proposal = result.proposal;
    return { output: result.output, run };
  } catch (error) {
    const message = errorMessage(error);
    return {
      output: `The tool failed: ${message}`,
      run: { name: call.name, arguments: args, summary: message, failed: true },
    };
  }
}

/** One question: the model calls tools until it answers without one, at most `maxRounds` turns. */
export async function runToolLoop(options: ToolLoopOptions): Promise<ToolLoopResult> {
  const maxRounds = options.maxRounds ?? MAX_TOOL_ROUNDS;
  const items = initialItems(options.messages, options.context);
  const pieces: string[] = [];
  const toolRuns: ToolRun[] = [];
  const finish = (stoppedEarly: boolean): ToolLoopResult => ({
    text: pieces.join("\n\n"),
    toolRuns,
    stoppedEarly,
  });

  for (let turn = 1; turn <= maxRounds; turn += 1) {
    const reply = await options.send(items, options.tools);
    const trimmed = reply.text.trim();
    if (trimmed !== "") pieces.push(trimmed);
    if (reply.toolCalls.length === 0) return finish(false);
    if (trimmed !== "") items.push({ role: "assistant", content: reply.text });
    // One after another, so a later call sees what an earlier one did.
    for (const call of reply.toolCalls) {
      items.push({ type: "function_call", call_id: call.callId, name: call.name, arguments: call.arguments });
      const { output, run } = await runCall(call, options.execute);
      items.push({ type: "function_call_output", call_id: call.callId, output });
      toolRuns.push(run);
    }
    if (options.isAbandoned()) return finish(true);
  }
  if (pieces.length === 0) throw new ToolRoundsExceededError(maxRounds);
  return finish(true);
}
