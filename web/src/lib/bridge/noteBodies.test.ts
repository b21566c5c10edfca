import { afterEach, describe, expect, it, vi } from "vitest";
import { parseNoteBodies, readNoteBodies } from "./workspace";

const encoder = new TextEncoder();

function frames(...parts: (string | Uint8Array)[]): Uint8Array<ArrayBuffer> {
  const chunks = parts.map((part) => (typeof part === "string" ? encoder.encode(part) : part));
  const out = new Uint8Array(chunks.reduce((sum, chunk) => sum + chunk.length, 0));
  let at = 0;
  for (const chunk of chunks) {
    out.set(chunk, at);
    at += chunk.length;
  }
  return out;
}

function note(text: string, revision: string, lossy = false): string {
  const header = lossy
    ? { revision, bytes: encoder.encode(text).length, lossy: true }
    : { revision, bytes: encoder.encode(text).length };
  return `${JSON.stringify(header)}\n${text}`;
}

describe("parseNoteBodies", () => {
  it("reads notes, empty bodies and failures in order, shaped as the batch read", () => {
    const stream = frames(
      note('# Café ☕\n{"bytes":3}\nend', "1-2-3"),
      note("", "4-0-5"),
      `${JSON.stringify({ error: "Unable to read /w/gone.md: No such file or directory" })}\n`,
      note("caf\uFFFD", "6-4-7", true),
    );
    expect(parseNoteBodies(stream)).toEqual([
      { text: '# Café ☕\n{"bytes":3}\nend', revision: "1-2-3" },
      { text: "", revision: "4-0-5" },
      { error: "Unable to read /w/gone.md: No such file or directory" },
      { text: "caf\uFFFD", revision: "6-4-7", lossy: true },
    ]);
  });

  it("counts bytes, not characters, so multi-byte characters at a note's edges stay whole", () => {
    const texts = ["😀", "é", "€x", "x€", "\u0000\r\n"];
    const parsed = parseNoteBodies(frames(...texts.map((text, i) => note(text, `r${i}`))));
    expect(parsed).toEqual(texts.map((text, i) => ({ text, revision: `r${i}` })));
  });

  it("keeps a byte-order mark at the start of a body, as the batch read does", () => {
    const texts = ["\uFEFF---\r\ntitle: x\r\n---\r\n", "\uFEFF"];
    const parsed = parseNoteBodies(frames(...texts.map((text, i) => note(text, `r${i}`))));
    expect(parsed).toEqual(texts.map((text, i) => ({ text, revision: `r${i}` })));
  });

  it("reads nothing from no bytes", () => {
    expect(parseNoteBodies(new Uint8Array())).toEqual([]);
  });

  it.each([
    ["a body cut short", note("hello", "r").slice(0, -2), /ended early: note 1 has 3 of its 5 bytes/],
    [
      "a header cut short",
      `${note("a", "r")}{"revision":"r2","by`,
      /ended early: note 2 has no complete header/,
    ],
    ["a header that is no JSON", "not json\n", /note 1 has no valid header/],
    ["a header without a count", `{"revision":"r"}\n`, /note 1 has no valid header/],
    ["a negative count", `{"revision":"r","bytes":-1}\n`, /note 1 has no valid header/],
    ["a count that is no integer", `{"revision":"r","bytes":1.5}\nab`, /note 1 has no valid header/],
    ["a header that is no object", `null\n`, /note 1 has no valid header/],
  ])("refuses %s with a clear error", (_case, stream, message) => {
    expect(() => parseNoteBodies(frames(stream))).toThrow(message);
  });

  it("cuts a body inside a character only as the bytes say, never reading past it", () => {
    const euro = encoder.encode("€");
    const stream = frames(`{"revision":"r","bytes":2}\n`, euro.subarray(0, 2), note("next", "r2"));
    const [first, second] = parseNoteBodies(stream);
    expect(first).toEqual({ text: "\uFFFD", revision: "r" });
    expect(second).toEqual({ text: "next", revision: "r2" });
  });
});

describe("readNoteBodies", () => {
  afterEach(() => {
    Reflect.deleteProperty(window, "__plumeaShell");
    vi.unstubAllGlobals();
  });

  function installShell(reply: () => unknown) {
    const invoke = vi.fn(async () => reply());
    Object.defineProperty(window, "__plumeaShell", {
      value: { invoke, channel: vi.fn(), listen: vi.fn() },
      configurable: true,
    });
    return invoke;
  }

  it("opens one read of the asked notes and parses the fetched frames", async () => {
    const invoke = installShell(() => ({ url: "plumea://localhost/.plumea-bodies/ab" }));
    const fetched = vi.fn(async () => new Response(frames(note("body", "r1"))));
    vi.stubGlobal("fetch", fetched);
    await expect(readNoteBodies(["a.md"])).resolves.toEqual([{ text: "body", revision: "r1" }]);
    expect(invoke).toHaveBeenCalledWith("open_note_bodies", { relativePaths: ["a.md"] });
    expect(fetched).toHaveBeenCalledWith("plumea://localhost/.plumea-bodies/ab", { cache: "no-store" });
  });

  it("rejects a refused fetch with its status", async () => {
    installShell(() => ({ url: "plumea://localhost/.plumea-bodies/ab" }));
    vi.stubGlobal("fetch", async () => new Response(null, { status: 404 }));
    await expect(readNoteBodies(["a.md"])).rejects.toThrow("could not be fetched (status 404)");
  });
});
