import { describe, expect, it } from "vitest";
import type { StorageBackend } from "./backends/backend";
import type { StorageRoot } from "./types";
import { countingWrites, WRITES_FINISHED_ATTRIBUTE, WRITES_IN_FLIGHT_ATTRIBUTE } from "./writeActivity";

function gate() {
  let open!: () => void;
  let fail!: (error: Error) => void;
  const promise = new Promise<void>((resolve, reject) => {
    open = resolve;
    fail = reject;
  });
  return { promise, open, fail };
}

const shown = () => ({
  inFlight: document.documentElement.getAttribute(WRITES_IN_FLIGHT_ATTRIBUTE),
  finished: Number(document.documentElement.getAttribute(WRITES_FINISHED_ATTRIBUTE) ?? 0),
});

/** A back end whose every call waits for `gates[name]` (or answers at once). */
function fakeBackend(gates: Record<string, Promise<void>>) {
  const seen: unknown[][] = [];
  const call =
    (name: string) =>
    async (...args: unknown[]) => {
      seen.push([name, ...args]);
      await (gates[name] ?? Promise.resolve());
    };
  const backend = Object.fromEntries(methods.map((name) => [name, call(name)]));
  return { backend: backend as unknown as StorageBackend<StorageRoot>, seen };
}

const methods = [
  "ensurePath",
  "writeTextAtomic",
  "writeBytes",
  "readText",
  "readBytes",
  "list",
  "remove",
  "requestReadWritePermission",
  "directoryExists",
  "readDataFile",
  "writeDataFile",
  "readNoteWithRevision",
  "readNoteRevision",
  "writeNoteFile",
  "moveNoteFile",
  "deleteNoteFile",
  "renameNoteCase",
] as const satisfies readonly (keyof StorageBackend<StorageRoot>)[];

/** What only looks: every other method changes the folder. */
const reads: readonly (typeof methods)[number][] = [
  "readText",
  "readBytes",
  "list",
  "requestReadWritePermission",
  "directoryExists",
  "readDataFile",
  "readNoteWithRevision",
  "readNoteRevision",
];

const root = { kind: "desktop", name: "w", path: "/w", source: "workspace" } as const;

describe("the page's writes in flight", () => {
  it("shows a write while it runs, and counts it finished when it ends, also when it fails", async () => {
    const write = gate();
    const failing = gate();
    const { backend, seen } = fakeBackend({ writeNoteFile: write.promise, remove: failing.promise });
    const counted = countingWrites(backend);
    const before = shown().finished;

    const saving = counted.writeNoteFile(root, "A.md", ["A.md"], "text", null);
    const removing = counted.remove(root, ["B.md"], false).catch((error: Error) => error.message);
    expect(shown()).toEqual({ inFlight: "2", finished: before });

    failing.fail(new Error("refused"));
    await expect(removing).resolves.toBe("refused");
    expect(shown()).toEqual({ inFlight: "1", finished: before + 1 });

    write.open();
    await saving;
    expect(shown()).toEqual({ inFlight: "0", finished: before + 2 });
    // The calls reached the back end unchanged.
    expect(seen).toContainEqual(["writeNoteFile", root, "A.md", ["A.md"], "text", null]);
  });

  it.each(reads)("does not count %s, which changes nothing", async (method) => {
    const read = gate();
    const { backend } = fakeBackend({ [method]: read.promise });
    const counted = countingWrites(backend);
    const before = shown();
    const call = (counted[method] as (...args: unknown[]) => Promise<unknown>)(root, ["A.md"]);
    expect(shown()).toEqual(before);
    read.open();
    await call;
    expect(shown()).toEqual(before);
  });

  it.each(methods.filter((method) => !reads.includes(method)))(
    "counts %s, which changes the folder",
    async (method) => {
      const write = gate();
      const { backend } = fakeBackend({ [method]: write.promise });
      const counted = countingWrites(backend);
      const call = (counted[method] as (...args: unknown[]) => Promise<unknown>)(root, ["A.md"]);
      expect(shown().inFlight).toBe("1");
      write.open();
      await call;
      expect(shown().inFlight).toBe("0");
    },
  );
});
