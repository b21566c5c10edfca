import { isNotFoundError, NoteConflictError, NoteRemovedError, NoteTargetTakenError } from "../errors";
import { withPermissions, type IterableDirectoryHandle } from "../browserTypes";
import type { BrowserRoot } from "../types";
import { temporaryName, type StorageBackend } from "./backend";
import { decodeNoteBytes } from "../format/noteBytes";

async function directoryAt(
  root: BrowserRoot,
  segments: readonly string[],
  create: boolean,
): Promise<FileSystemDirectoryHandle> {
  let handle = root.handle;
  for (const name of segments) handle = await handle.getDirectoryHandle(name, { create });
  return handle;
}

async function fileAt(
  root: BrowserRoot,
  segments: readonly string[],
  create: boolean,
): Promise<FileSystemFileHandle> {
  const folder = await directoryAt(root, segments.slice(0, -1), create);
  return folder.getFileHandle(segments[segments.length - 1], { create });
}

async function orNull<T>(work: () => Promise<T>): Promise<T | null> {
  try {
    return await work();
  } catch (error) {
    if (isNotFoundError(error)) return null;
    throw error;
  }
}

// Writable streams write to a swap file that replaces the target only on close.
async function writeWhole(handle: FileSystemFileHandle, data: string | Uint8Array | Blob): Promise<void> {
  const writable = await handle.createWritable();
  try {
    await writable.write(data as FileSystemWriteChunkType);
    await writable.close();
  } catch (error) {
    await writable.abort().catch(() => undefined);
    throw error;
  }
}

/** A file's text, marked `lossy` when it is not UTF-8 text (as the desktop's note read marks it). */
async function textOf(file: File): Promise<{ text: string; lossy?: true }> {
  return decodeNoteBytes(new Uint8Array(await file.arrayBuffer()));
}

export function browserRevision(file: File): string {
  return `${BigInt(Math.trunc(file.lastModified)) * 1_000_000n}-${file.size}`;
}

export const browserBackend: StorageBackend<BrowserRoot> = {
  async ensurePath(root, segments) {
    await directoryAt(root, segments, true);
  },

  async writeTextAtomic(root, segments, text) {
    await writeWhole(await fileAt(root, segments, true), text);
  },

  async writeBytes(root, segments, bytes) {
    await writeWhole(await fileAt(root, segments, true), bytes);
  },

  async readText(root, segments) {
    return orNull(async () => (await textOf(await (await fileAt(root, segments, false)).getFile())).text);
  },

  // No compare-and-swap here: the write follows the read without a check, as it always did.
  async readDataFile(root, segments) {
    return { text: await browserBackend.readText(root, segments), revision: null };
  },

  async writeDataFile(root, segments, text) {
    await browserBackend.writeTextAtomic(root, segments, text);
  },

  async readBytes(root, segments) {
    return orNull(
      async () => new Uint8Array(await (await (await fileAt(root, segments, false)).getFile()).arrayBuffer()),
    );
  },

  async list(root, segments) {
    const folder = await orNull(() => directoryAt(root, segments, false));
    if (!folder) return [];
    const entries = [];
    for await (const [name, handle] of (folder as IterableDirectoryHandle).entries()) {
      if (name)
        entries.push({ name, isFile: handle.kind === "file", isDirectory: handle.kind === "directory" });
    }
    return entries;
  },

  async remove(root, segments, recursive) {
    await orNull(async () => {
      const folder = await directoryAt(root, segments.slice(0, -1), false);
      await folder.removeEntry(segments[segments.length - 1], { recursive });
    });
  },

  async requestReadWritePermission(root) {
    const handle = withPermissions(root.handle);
    const current = await handle.queryPermission({ mode: "readwrite" });
    if (current === "granted") return current;
    return handle.requestPermission({ mode: "readwrite" });
  },

  async directoryExists(root) {
    try {
      await withPermissions(root.handle).queryPermission({ mode: "readwrite" });
      return true;
    } catch {
      return false;
    }
  },

  async readNoteWithRevision(root, _label, segments) {
    if (segments.length === 0) throw new Error("A note path cannot be empty.");
    const file = await (await fileAt(root, segments, false)).getFile();
    const { text, lossy } = await textOf(file);
    const revision = browserRevision(file);
    return lossy ? { contents: text, revision, lossy } : { contents: text, revision };
  },

  async readNoteRevision(root, _label, segments) {
    if (segments.length === 0) throw new Error("A note path cannot be empty.");
    return orNull(async () => browserRevision(await (await fileAt(root, segments, false)).getFile()));
  },

  async writeNoteFile(root, label, segments, contents, expectedRevision) {
    if (segments.length === 0) throw new Error("A note path cannot be empty.");
    if (expectedRevision !== null) {
      const current = await browserBackend.readNoteRevision(root, label, segments);
      // An empty expectation asks for a new file; any other one for the file that was read.
      if (current === null && expectedRevision !== "") throw new NoteRemovedError(label);
      if (current !== null && current !== expectedRevision) throw new NoteConflictError(label);
    }
    const handle = await fileAt(root, segments, true);
    await writeWhole(handle, contents);
    return { path: label, revision: browserRevision(await handle.getFile()) };
  },

  async moveNoteFile(root, from, to, segments, expectedRevision) {
    // The File System Access API has no checked rename: the nearest is to check the old file,
    // write the new one only where nothing is, and check the old file again right before it goes.
    const check = async () => {
      if (expectedRevision === null) return;
      const current = await browserBackend.readNoteRevision(root, from, segments.from);
      if (current === null) throw new NoteRemovedError(from);
      if (current !== expectedRevision) throw new NoteConflictError(from);
    };
    await check();
    if ((await browserBackend.readNoteRevision(root, to, segments.to)) !== null)
      throw new NoteTargetTakenError(to);
    const bytes = new Uint8Array(
      await (await (await fileAt(root, segments.from, false)).getFile()).arrayBuffer(),
    );
    const target = await fileAt(root, segments.to, true);
    await writeWhole(target, bytes);
    try {
      await check();
    } catch (error) {
      // Changed meanwhile: the old file stays with what was written to it, the copy goes.
      await browserBackend.remove(root, segments.to, false).catch(() => undefined);
      throw error;
    }
    await browserBackend.remove(root, segments.from, false);
    return { path: to, revision: browserRevision(await target.getFile()) };
  },

  async deleteNoteFile(root, label, segments, expectedRevision) {
    if (expectedRevision !== null) {
      const current = await browserBackend.readNoteRevision(root, label, segments);
      if (current === null) return;
      if (current !== expectedRevision) throw new NoteConflictError(label);
    }
    await browserBackend.remove(root, segments, false);
  },

  async renameNoteCase(root, from, to) {
    const source = await fileAt(root, from, false);
    const existing = await orNull(() => fileAt(root, to, false));
    // A file at the new name that is not this one is another note (case told apart): never replace it.
    if (existing && !(await source.isSameEntry(existing))) throw new NoteConflictError(to.join("/"));
    const movable = source as FileSystemFileHandle & { move?: (name: string) => Promise<void> };
    if (typeof movable.move === "function") {
      await movable.move(temporaryName(from[from.length - 1]));
      await movable.move(to[to.length - 1]);
      return;
    }
    // Without move(): copy the bytes to the new name, and remove the old name only when it is another file.
    const bytes = new Uint8Array(await (await source.getFile()).arrayBuffer());
    const target = await fileAt(root, to, true);
    await writeWhole(target, bytes);
    if (!(await source.isSameEntry(target))) await browserBackend.remove(root, from, false);
  },
};
