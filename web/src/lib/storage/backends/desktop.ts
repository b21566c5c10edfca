import {
  deleteWorkspaceNote,
  fs,
  moveWorkspaceNote,
  readWorkspaceFile,
  readWorkspaceNote,
  workspaceNoteRevision,
  writeWorkspaceFile,
  writeWorkspaceNote,
  type FsOptions,
  type WorkspaceFolder,
} from "@/lib/bridge";
import {
  DataFileChangedError,
  errorText,
  NoteConflictError,
  NoteRemovedError,
  NoteTargetTakenError,
} from "../errors";
import type { DesktopRoot } from "../types";
import { temporaryName, type StorageBackend } from "./backend";

function options(root: DesktopRoot): FsOptions {
  return root.baseDir ? { baseDir: root.baseDir } : {};
}

function folderOf(root: DesktopRoot): WorkspaceFolder {
  return root.baseDir ? { root: root.path, baseDir: root.baseDir } : { root: root.path };
}

// Joined here rather than through the shell's join: the names are already checked
// (no empty, ".", ".." or NUL names), the shell only runs on Linux, and a round trip
// per file would cost a third of the time it takes to open a large workspace.
function resolve(root: DesktopRoot, segments: readonly string[]): Promise<string> {
  if (segments.length === 0) return Promise.resolve(root.path);
  return Promise.resolve(`${root.path.replace(/\/+$/, "")}/${segments.join("/")}`);
}

async function ensureParent(root: DesktopRoot, segments: readonly string[]): Promise<void> {
  if (segments.length > 1)
    await fs.mkdir(await resolve(root, segments.slice(0, -1)), { ...options(root), recursive: true });
}

export const desktopBackend: StorageBackend<DesktopRoot> = {
  async ensurePath(root, segments) {
    await fs.mkdir(await resolve(root, segments), { ...options(root), recursive: true });
  },

  async writeTextAtomic(root, segments, text) {
    await ensureParent(root, segments);
    const target = await resolve(root, segments);
    const temporary = await resolve(root, [
      ...segments.slice(0, -1),
      temporaryName(segments[segments.length - 1]),
    ]);
    await fs.writeTextFile(temporary, text, options(root));
    try {
      await fs.rename(temporary, target, options(root));
    } catch (error) {
      await fs.remove(temporary, options(root)).catch(() => undefined);
      throw error;
    }
  },

  async writeBytes(root, segments, bytes) {
    await ensureParent(root, segments);
    await fs.writeFile(await resolve(root, segments), bytes, options(root));
  },

  async readText(root, segments) {
    const target = await resolve(root, segments);
    if (!(await fs.exists(target, options(root)))) return null;
    return fs.readTextFile(target, options(root));
  },

  async readBytes(root, segments) {
    const target = await resolve(root, segments);
    if (!(await fs.exists(target, options(root)))) return null;
    return fs.readFile(target, options(root));
  },

  async list(root, segments) {
    const target = await resolve(root, segments);
    if (!(await fs.exists(target, options(root)))) return [];
    const entries = await fs.readDir(target, options(root));
    return entries
      .filter((entry) => entry.name)
      .map(({ name, isFile, isDirectory }) => ({ name, isFile, isDirectory }));
  },

  async remove(root, segments, recursive) {
    const target = await resolve(root, segments);
    if (!(await fs.exists(target, options(root)))) return;
    await fs.remove(target, { ...options(root), recursive });
  },

  async requestReadWritePermission() {
    return "granted";
  },

  async directoryExists(root) {
    return fs.exists(root.path, options(root));
  },

  async readDataFile(root, segments) {
    // One native read: the revision describes exactly the text that came back.
    return (await readWorkspaceFile(folderOf(root), segments.join("/"))) ?? { text: null, revision: "" };
  },

  async writeDataFile(root, segments, text, expectedRevision) {
    const label = segments.join("/");
    try {
      await writeWorkspaceFile(folderOf(root), label, text, expectedRevision);
    } catch (error) {
      const message = errorText(error);
      // Refused with nothing written, or written with what landed meanwhile kept beside it.
      if (message.includes("changed outside Plumea") || message.includes("was removed outside Plumea"))
        throw new DataFileChangedError(label, message);
      throw new Error(message);
    }
  },

  async readNoteWithRevision(_root, label) {
    // One native read: the revision describes exactly the bytes that came back.
    const { text, revision, lossy } = await readWorkspaceNote(label);
    return lossy ? { contents: text, revision, lossy } : { contents: text, revision };
  },

  readNoteRevision(_root, label) {
    return workspaceNoteRevision(label);
  },

  async writeNoteFile(_root, label, _segments, contents, expectedRevision) {
    try {
      return await writeWorkspaceNote(label, contents, expectedRevision);
    } catch (error) {
      const text = errorText(error);
      if (text.includes("changed outside Plumea")) throw new NoteConflictError(label);
      if (text.includes("was removed outside Plumea")) throw new NoteRemovedError(label);
      throw new Error(text);
    }
  },

  async moveNoteFile(_root, from, to, _segments, expectedRevision) {
    // One native step: the old file is checked through the descriptor that is renamed, and the
    // rename never replaces a file at the new label.
    try {
      return await moveWorkspaceNote(from, to, expectedRevision);
    } catch (error) {
      const text = errorText(error);
      if (text.includes("changed outside Plumea")) throw new NoteConflictError(from);
      if (text.includes("was removed outside Plumea")) throw new NoteRemovedError(from);
      if (text === `${to} already exists.`) throw new NoteTargetTakenError(to);
      throw new Error(text);
    }
  },

  async deleteNoteFile(_root, label, _segments, expectedRevision) {
    try {
      await deleteWorkspaceNote(label, expectedRevision);
    } catch (error) {
      const text = errorText(error);
      if (text.includes("changed outside Plumea")) throw new NoteConflictError(label);
      throw new Error(text);
    }
  },

  async renameNoteCase(root, from, to) {
    // Through a neutral name, so a file system that ignores case sees two real renames.
    const source = await resolve(root, from);
    const target = await resolve(root, to);
    const between = await resolve(root, [...from.slice(0, -1), temporaryName(from[from.length - 1])]);
    await fs.rename(source, between, options(root));
    // With the old name gone, a file still at the new name is another note (a file system
    // that tells case apart): put ours back rather than replace it.
    if (await fs.exists(target, options(root))) {
      await fs.rename(between, source, options(root));
      throw new NoteConflictError(to.join("/"));
    }
    await fs.rename(between, target, options(root));
  },
};
