import { afterEach, describe, expect, it, vi } from "vitest";
import {
  app,
  base64ToBytes,
  bytesToBase64,
  Channel,
  dialog,
  fs,
  invoke,
  isDesktopEnvironment,
  listen,
  path,
  print,
} from "@/lib/bridge";
import type { PlumeaShell } from "./shell";

function installShell(reply: (name: string, args: Record<string, unknown>) => unknown) {
  const shell = {
    invoke: vi.fn(async (name: string, args: Record<string, unknown>) => reply(name, args)),
    channel: vi.fn((onMessage: (message: unknown) => void) => {
      shell.deliver = onMessage;
      return "plumea-channel:7";
    }),
    listen: vi.fn((_event: string, handler: (payload: unknown) => void) => {
      shell.emit = handler;
      return () => undefined;
    }),
    deliver: (() => undefined) as (message: unknown) => void,
    emit: (() => undefined) as (payload: unknown) => void,
  };
  Object.defineProperty(window, "__plumeaShell", { value: shell satisfies PlumeaShell, configurable: true });
  return shell;
}

afterEach(() => {
  Reflect.deleteProperty(window, "__plumeaShell");
});

describe("bridge", () => {
  it("tells the desktop window by the shell's object", () => {
    expect(isDesktopEnvironment()).toBe(false);
    installShell(() => null);
    expect(isDesktopEnvironment()).toBe(true);
  });

  it("rejects with the native value itself, a text or an error object", async () => {
    const failure = { kind: "network", message: "Offline.", requestId: null, status: null };
    installShell((name) => {
      throw name === "openai_test_key" ? failure : "No workspace folder has been chosen yet.";
    });
    await expect(invoke("workspace_note_revision", { relativePath: "a.md" })).rejects.toBe(
      "No workspace folder has been chosen yet.",
    );
    await expect(invoke("openai_test_key")).rejects.toBe(failure);
  });

  it("fails plainly outside the desktop window", async () => {
    await expect(invoke("forget_workspace")).rejects.toThrow("The Plumea desktop shell is not available.");
  });

  it("passes a channel as its reference and delivers its messages", async () => {
    const shell = installShell(() => ({
      text: "",
      toolCalls: [],
      model: "m",
      responseId: null,
      usage: { inputTokens: 0, outputTokens: 0, totalTokens: 0 },
      cancelled: false,
    }));
    const seen: string[] = [];
    const onDelta = new Channel<{ text: string }>((delta) => seen.push(delta.text));
    await invoke("openai_stream_text", { model: "m", input: [{}], streamId: "s", onDelta });
    expect(shell.invoke.mock.calls[0][1]).toEqual({
      model: "m",
      input: [{}],
      streamId: "s",
      onDelta: "plumea-channel:7",
    });
    expect(JSON.stringify({ onDelta })).toBe('{"onDelta":"plumea-channel:7"}');
    shell.deliver({ text: "a" });
    shell.deliver({ text: "b" });
    expect(seen).toEqual(["a", "b"]);
  });

  it("listens to native events", () => {
    const shell = installShell(() => null);
    const handler = vi.fn();
    listen("plumea://reminder-delivered", handler);
    shell.emit({ id: "l:t" });
    expect(handler).toHaveBeenCalledWith({ id: "l:t" });
  });

  it("names every shell operation and its arguments as the shell expects", async () => {
    const shell = installShell((name) =>
      name === "shell.fs.read_file" ? "AAEC/w==" : name === "shell.fs.read_dir" ? [] : null,
    );
    await path.join("/a", "b");
    await fs.exists("x", { baseDir: "data" });
    await fs.mkdir("/d", { recursive: true });
    await fs.readTextFile("/t");
    expect(await fs.readFile("/b")).toEqual(new Uint8Array([0, 1, 2, 255]));
    await fs.writeTextFile("/t", "hi");
    await fs.writeFile("/b", new Uint8Array([0, 1, 2, 255]));
    await fs.readDir("/d");
    await fs.remove("/d");
    await fs.rename("/a", "/b", { baseDir: "data" });
    await dialog.open({ directory: true, title: "T" });
    await app.getVersion();
    await print.printHtmlToPdf("<p>x</p>", "/w/.plumea/exports/n.pdf");
    await print.printHtmlToPdf("<p>y</p>", "workspace/n.pdf", { baseDir: "data" });
    expect(shell.invoke.mock.calls).toEqual([
      ["shell.path.join", { paths: ["/a", "b"] }],
      ["shell.fs.exists", { path: "x", baseDir: "data" }],
      ["shell.fs.mkdir", { path: "/d", recursive: true }],
      ["shell.fs.read_text_file", { path: "/t" }],
      ["shell.fs.read_file", { path: "/b" }],
      ["shell.fs.write_text_file", { path: "/t", contents: "hi" }],
      ["shell.fs.write_file", { path: "/b", data: "AAEC/w==" }],
      ["shell.fs.read_dir", { path: "/d" }],
      ["shell.fs.remove", { path: "/d", recursive: false }],
      ["shell.fs.rename", { oldPath: "/a", newPath: "/b", baseDir: "data" }],
      ["shell.dialog.open", { directory: true, multiple: false, recursive: false, title: "T" }],
      ["shell.app.get_version", {}],
      ["shell.print.to_pdf", { html: "<p>x</p>", path: "/w/.plumea/exports/n.pdf" }],
      ["shell.print.to_pdf", { html: "<p>y</p>", path: "workspace/n.pdf", baseDir: "data" }],
    ]);
  });

  it("round-trips binary data through padded Base64", () => {
    const bytes = Uint8Array.from({ length: 70_000 }, (_, i) => (i * 31) % 256);
    expect(base64ToBytes(bytesToBase64(bytes))).toEqual(bytes);
    expect(bytesToBase64(new Uint8Array([1]))).toBe("AQ==");
  });
});

// Compile-time checks of the command map: each line must fail to type-check.
export function typeChecks() {
  // @ts-expect-error a required argument is missing
  void invoke("write_workspace_note", { relativePath: "a.md" });
  // @ts-expect-error an unknown command
  void invoke("no_such_command", {});
  // @ts-expect-error a wrong argument type
  void invoke("approve_workspace", { path: 3 });
  // @ts-expect-error the reply of a revision query is text or null
  const revision: Promise<number> = invoke("workspace_note_revision", { relativePath: "a.md" });
  void revision;
}
