import { afterEach, describe, expect, it, vi } from "vitest";
import { getOpenAiKeyStatus, imageResultToBlob, streamOpenAiText } from "./commands";

// A stand-in for the desktop shell's object: records calls and hands out channels.
function installShell(invoke: (name: string, args: Record<string, unknown>) => Promise<unknown>) {
  const channels = new Map<string, (message: unknown) => void>();
  const shell = {
    invoke: vi.fn(invoke),
    channel: (onMessage: (message: unknown) => void) => {
      const reference = `plumea-channel:${channels.size + 1}`;
      channels.set(reference, onMessage);
      return reference;
    },
    listen: () => () => {},
  };
  Object.defineProperty(window, "__plumeaShell", { value: shell, configurable: true });
  return { shell, channels };
}

afterEach(() => {
  Reflect.deleteProperty(window, "__plumeaShell");
});

describe("AI command wrappers", () => {
  it("answers the key status in a browser without calling anything", async () => {
    await expect(getOpenAiKeyStatus()).resolves.toEqual({ saved: false, masked: null });
  });

  it("streams deltas from its own channel and sends absent options as null", async () => {
    const { shell, channels } = installShell(async (_name, args) => {
      const deliver = channels.get(args.onDelta as string)!;
      deliver({ text: "Hel" });
      deliver({ text: "lo" });
      return { text: "Hello", cancelled: false };
    });
    const deltas: string[] = [];
    const result = await streamOpenAiText({
      model: "gpt-5",
      input: [{ role: "user", content: "hi" }],
      streamId: "s1",
      onDelta: (text) => deltas.push(text),
    });
    expect(deltas).toEqual(["Hel", "lo"]);
    expect(result).toMatchObject({ text: "Hello" });
    expect(shell.invoke).toHaveBeenCalledWith("openai_stream_text", {
      model: "gpt-5",
      input: [{ role: "user", content: "hi" }],
      instructions: null,
      tools: null,
      maxOutputTokens: null,
      streamId: "s1",
      onDelta: "plumea-channel:1",
    });
  });

  it("passes a rejection on unchanged", async () => {
    const failure = { kind: "rateLimit", message: "Slow down.", requestId: "r9", status: 429 };
    installShell(() => Promise.reject(failure));
    await expect(
      streamOpenAiText({ model: "gpt-5", input: [{}], streamId: "s", onDelta: () => {} }),
    ).rejects.toBe(failure);
  });

  it("turns an image result into a blob of its type and bytes", async () => {
    const blob = imageResultToBlob({ base64: "UklGRg==", mimeType: "image/webp" });
    expect(blob.type).toBe("image/webp");
    expect([...new Uint8Array(await blob.arrayBuffer())]).toEqual([0x52, 0x49, 0x46, 0x46]);
  });
});
