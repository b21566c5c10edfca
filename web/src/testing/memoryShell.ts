import type { PlumeaShell } from "@/lib/bridge";
import { base64ToBytes, bytesToBase64 } from "@/lib/bridge";
import { backupFileName } from "@/features/editor/save/browserBackup";

// An in-memory stand-in for the desktop shell: the shell's file operations
// and the workspace commands over a small file tree, with the native side's
// revisions ("{mtimeNs}-{size}-{inode}": a rename keeps a note's revision, a replacement by
// rename changes it even with the old time), conflict text, backups and messages.

type FileNode = { kind: "file"; path: string; bytes: Uint8Array; mtimeNs: bigint; inode: number };
type Node = { kind: "dir"; path: string } | FileNode;

export const DATA_DIR = "/home/user/.local/share/app.plumea.plumea";
const NO_WORKSPACE = "No workspace folder has been chosen yet.";

export interface MemoryShellOptions {
  /** Compare names without letter case, as some file systems do. */
  caseInsensitive?: boolean;
}

const encoder = new TextEncoder();
const decoder = new TextDecoder();

/** The native index's head of a note's text: its front-matter block, or its first line. */
export function noteHead(text: string, limit = 8192): string {
  const bom = text.startsWith("\uFEFF") ? "\uFEFF" : "";
  const body = text.slice(bom.length);
  const lineEnd = (from: number) => {
    const match = /\r\n|\n|\r/g;
    match.lastIndex = from;
    const found = match.exec(body);
    return found ? found.index + found[0].length : body.length;
  };
  if (!body.startsWith("---")) return bom + body.slice(0, Math.min(lineEnd(0), 256));
  let start = lineEnd(0);
  while (start < body.length && start < limit) {
    const end = lineEnd(start);
    if (body.startsWith("---", start) || body.startsWith("...", start)) return bom + body.slice(0, Math.min(end, limit));
    start = end;
  }
  return bom + body.slice(0, Math.min(start, limit));
}
const strictDecoder = new TextDecoder("utf-8", { fatal: true });
const SCAN_DEPTH = 12;

export class MemoryShell implements PlumeaShell {
  private readonly nodes = new Map<string, Node>();
  private clock = 1_700_000_000_000_000_000n;
  private inodes = 1000;
  approved: string | null = null;
  /** Every folder approved so far: data files may still be written to one the page has left. */
  private readonly everApproved = new Set<string>();
  /** What the next open dialogs answer, in order; the default is a cancelled dialog. */
  dialogAnswers: (string | string[] | null)[] = [];
  /** Every call, for tests that check what reached the shell. */
  readonly calls: { name: string; args: Record<string, unknown> }[] = [];
  /** Makes a call fail with the given text (for fault tests). */
  failures = new Map<string, (args: Record<string, unknown>) => string | null>();
  /** Calls answered from the state at the time of the call, but delivered only once released. */
  private readonly held = new Map<string, { gate: Promise<void>; runs: "when-made" | "on-release" }[]>();

  constructor(private readonly options: MemoryShellOptions = {}) {
    this.mkdirs("/");
    this.mkdirs(DATA_DIR);
  }

  // ---- test helpers ----

  private key(path: string): string {
    const normal = normalize(path);
    return this.options.caseInsensitive ? normal.toLowerCase() : normal;
  }

  mkdirs(path: string): void {
    const parts = normalize(path).split("/").filter(Boolean);
    let current = "";
    this.nodes.set(this.key("/"), { kind: "dir", path: "/" });
    for (const part of parts) {
      current += `/${part}`;
      if (!this.nodes.has(this.key(current)))
        this.nodes.set(this.key(current), { kind: "dir", path: current });
    }
  }

  /** Writes a file from outside Plumea in place (a new time, so a new revision). */
  writeOutside(path: string, text: string | Uint8Array): void {
    this.mkdirs(parentOf(path));
    const bytes = typeof text === "string" ? encoder.encode(text) : text;
    const existing = this.nodes.get(this.key(path));
    this.nodes.set(this.key(path), {
      kind: "file",
      path: existing?.path ?? normalize(path),
      bytes,
      mtimeNs: this.tick(),
      inode: existing?.kind === "file" ? existing.inode : this.nextInode(),
    });
  }

  /** Gives a file a new modification time and nothing else, as `touch` does. */
  touchOutside(path: string): void {
    const existing = this.requireFile(path);
    this.nodes.set(this.key(path), { ...existing, mtimeNs: this.tick() });
  }

  /**
   * Replaces a file from outside as a sync engine does: a new file renamed over it
   * that carries the other device's modification time (here: the old file's), so
   * only the new file's identity tells the revisions apart.
   */
  replaceKeepingModificationTime(path: string, text: string): void {
    const existing = this.requireFile(path);
    this.nodes.set(this.key(path), {
      ...existing,
      bytes: encoder.encode(text),
      inode: this.nextInode(),
    });
  }

  /** Removes a file or folder from outside Plumea. */
  removeOutside(path: string): void {
    this.removeTree(path);
  }

  read(path: string): string | null {
    const node = this.nodes.get(this.key(path));
    return node?.kind === "file" ? decoder.decode(node.bytes) : null;
  }

  isDirectory(path: string): boolean {
    return this.nodes.get(this.key(path))?.kind === "dir";
  }

  /** Stored names below a folder, relative, sorted; folders end with "/". */
  tree(path: string): string[] {
    const base = normalize(path);
    return [...this.nodes.values()]
      .filter((node) => node.path !== base && node.path.startsWith(`${base}/`))
      .map((node) => node.path.slice(base.length + 1) + (node.kind === "dir" ? "/" : ""))
      .sort();
  }

  private nextInode(): number {
    return ++this.inodes;
  }

  private tick(): bigint {
    this.clock += 1_000_000n;
    return this.clock;
  }

  private resolveBase(path: string, baseDir: unknown): string {
    if (baseDir === undefined || baseDir === null) return normalize(path);
    if (baseDir !== "data") throw `unsupported base folder ${String(baseDir)}`;
    return normalize(`${DATA_DIR}/${path}`);
  }

  private requireFile(path: string): FileNode {
    const node = this.nodes.get(this.key(path));
    if (!node) throw `No such file or directory (os error 2): ${path}`;
    if (node.kind !== "file") throw `Is a directory (os error 21): ${path}`;
    return node;
  }

  /** Names of the files directly in a folder, sorted. */
  fileNames(path: string): string[] {
    return this.children(path)
      .filter((node) => node.kind === "file")
      .map((node) => node.path.split("/").pop()!)
      .sort();
  }

  private children(path: string): Node[] {
    const prefix = this.key(path) === "/" ? "/" : `${this.key(path)}/`;
    return [...this.nodes.entries()]
      .filter(([key]) => key.startsWith(prefix) && key !== prefix && !key.slice(prefix.length).includes("/"))
      .map(([, node]) => node);
  }

  private putFile(path: string, bytes: Uint8Array): void {
    if (!this.isDirectory(parentOf(path))) throw `No such file or directory (os error 2): ${path}`;
    const existing = this.nodes.get(this.key(path));
    if (existing?.kind === "dir") throw `Is a directory (os error 21): ${path}`;
    // Written through a new file renamed into place, as the native side does.
    this.nodes.set(this.key(path), {
      kind: "file",
      path: existing?.path ?? normalize(path),
      bytes,
      mtimeNs: this.tick(),
      inode: this.nextInode(),
    });
  }

  private removeTree(path: string): void {
    const key = this.key(path);
    for (const other of [...this.nodes.keys()])
      if (other === key || other.startsWith(`${key}/`)) this.nodes.delete(other);
  }

  private moveTree(from: string, to: string): void {
    const fromKey = this.key(from);
    const moved = [...this.nodes.entries()].filter(
      ([key]) => key === fromKey || key.startsWith(`${fromKey}/`),
    );
    for (const [key] of moved) this.nodes.delete(key);
    const target = normalize(to);
    // A rename keeps each file's time and identity, so its revision.
    for (const [, node] of moved) {
      const path = target + node.path.slice(normalize(from).length);
      this.nodes.set(this.key(path), { ...node, path });
    }
  }

  private revisionOf(path: string): string {
    const node = this.requireFile(path);
    return `${node.mtimeNs}-${node.bytes.length}-${node.inode}`;
  }

  private workspacePath(relative: unknown): { absolute: string; label: string } {
    if (!this.approved) throw NO_WORKSPACE;
    return this.pathBelow(this.approved, relative);
  }

  private pathBelow(root: string, relative: unknown): { absolute: string; label: string } {
    const label = String(relative).split("/").filter(Boolean).join("/");
    if (label.split("/").includes("..")) throw "Path escapes the workspace root.";
    return { absolute: normalize(`${root}/${label}`), label };
  }

  // ---- the shell's object ----

  channel(): string {
    return "plumea-channel:1";
  }

  private readonly listeners = new Map<string, Set<(payload: unknown) => void>>();

  listen(eventName: string, handler: (payload: unknown) => void): () => void {
    const handlers = this.listeners.get(eventName) ?? new Set();
    handlers.add(handler);
    this.listeners.set(eventName, handlers);
    return () => {
      handlers.delete(handler);
    };
  }

  /** Sends a native event to the page's listeners, as the shell does (the tray's Quit, for one). */
  emit(eventName: string, payload: unknown = null): void {
    for (const handler of this.listeners.get(eventName) ?? []) handler(payload);
  }

  /**
   * Holds the next call of `name` until `release` is called. By default it answers from the
   * files as they were when it was made, as a slow scan does; `runs: "on-release"` makes it
   * take effect only then, as a write still queued does.
   */
  holdNext(name: string, runs: "when-made" | "on-release" = "when-made"): { release: () => void } {
    let release = () => undefined as void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    this.held.set(name, [...(this.held.get(name) ?? []), { gate, runs }]);
    return { release };
  }

  invoke(name: string, args: Record<string, unknown>): Promise<unknown> {
    this.calls.push({ name, args });
    const hold = this.held.get(name)?.shift();
    if (hold?.runs === "on-release") return hold.gate.then(() => this.answer(name, args)());
    const answer = this.answer(name, args);
    return (hold?.gate ?? Promise.resolve()).then(answer);
  }

  private answer(name: string, args: Record<string, unknown>): () => unknown {
    try {
      const failure = this.failures.get(name)?.(args);
      if (failure) throw failure;
      const value = this.run(name, args);
      return () => value;
    } catch (error) {
      return () => {
        throw error;
      };
    }
  }

  private run(name: string, args: Record<string, unknown>): unknown {
    const at = (key = "path") => this.resolveBase(String(args[key]), args.baseDir);
    switch (name) {
      case "shell.path.join":
        return normalize((args.paths as string[]).join("/"));
      case "shell.fs.exists":
        return this.nodes.has(this.key(at()));
      case "shell.fs.mkdir":
        if (args.recursive) this.mkdirs(at());
        else if (!this.isDirectory(parentOf(at()))) throw `No such file or directory (os error 2): ${at()}`;
        else this.mkdirs(at());
        return null;
      case "shell.fs.read_text_file":
        return decoder.decode(this.requireFile(at()).bytes);
      case "shell.fs.read_file":
        return bytesToBase64(this.requireFile(at()).bytes);
      case "shell.fs.write_text_file":
        this.putFile(at(), encoder.encode(String(args.contents)));
        return null;
      case "shell.fs.write_file":
        this.putFile(at(), base64ToBytes(String(args.data)));
        return null;
      case "shell.fs.read_dir": {
        if (!this.isDirectory(at())) throw `No such file or directory (os error 2): ${at()}`;
        return this.children(at()).map((node) => ({
          name: node.path.split("/").pop(),
          isFile: node.kind === "file",
          isDirectory: node.kind === "dir",
          isSymlink: false,
        }));
      }
      case "shell.fs.remove": {
        const node = this.nodes.get(this.key(at()));
        if (!node) throw `No such file or directory (os error 2): ${at()}`;
        if (node.kind === "dir" && !args.recursive && this.children(at()).length > 0)
          throw `Directory not empty (os error 39): ${at()}`;
        this.removeTree(at());
        return null;
      }
      case "shell.fs.rename": {
        const from = at("oldPath");
        const to = this.resolveBase(String(args.newPath), args.baseDir);
        if (!this.nodes.has(this.key(from))) throw `No such file or directory (os error 2): ${from}`;
        this.moveTree(from, to);
        return null;
      }
      case "shell.dialog.open":
        return this.dialogAnswers.length > 0 ? this.dialogAnswers.shift() : null;
      case "approve_workspace": {
        const path = at();
        // As natively: only the data folder's own `workspace` is approved without a pick.
        if (args.baseDir !== undefined) {
          if (path !== `${DATA_DIR}/workspace`)
            throw `${path} was not chosen as a workspace folder in Plumea.`;
          this.mkdirs(path);
        }
        if (!this.isDirectory(path)) throw `Unable to open ${path}: No such file or directory (os error 2)`;
        for (const folder of [".plumea", ".plumea/backups", ".plumea/media"])
          this.mkdirs(`${path}/${folder}`);
        this.approved = path;
        this.everApproved.add(this.key(path));
        return { path, name: path.split("/").pop() || path, sidecarPath: `${path}/.plumea` };
      }
      case "forget_workspace":
        this.approved = null;
        return null;
      case "workspace_note_revision": {
        const { absolute } = this.workspacePath(args.relativePath);
        if (!this.nodes.has(this.key(absolute))) return null;
        if (!/\.(md|markdown)$/i.test(absolute)) throw "Plumea only writes Markdown files.";
        return this.revisionOf(absolute);
      }
      case "read_workspace_note":
        return this.readNote(args.relativePath);
      case "move_workspace_note":
        return this.moveNote(args);
      case "delete_workspace_note":
        return this.deleteNote(args);
      case "read_workspace_notes": {
        if (!Array.isArray(args.relativePaths))
          throw "invalid args `relativePaths` for command `read_workspace_notes`: expected an array";
        this.workspacePath("");
        return args.relativePaths.map((relativePath: unknown) => {
          try {
            // A failure set for the single read applies to the same note in a batch.
            const failure = this.failures.get("read_workspace_note")?.({ relativePath });
            if (failure) throw failure;
            return this.readNote(relativePath);
          } catch (error) {
            return { error: String(error) };
          }
        });
      }
      case "scan_workspace_notes":
        return this.scanNotes();
      case "index_workspace_notes":
        return this.indexNotes();
      case "open_note_bodies": {
        if (!Array.isArray(args.relativePaths))
          throw "invalid args `relativePaths` for command `open_note_bodies`: expected an array";
        this.workspacePath("");
        const url = `${BODIES_URL}${++this.bodyFetches}`;
        this.bodyReads.set(url, args.relativePaths.map(String));
        return { url };
      }
      case "write_workspace_note":
        return this.writeNote(args);
      case "read_workspace_file":
        return this.readDataFile(args);
      case "write_workspace_file":
        return this.writeDataFile(args);
      case "create_workspace_directory": {
        const { absolute, label } = this.workspacePath(args.relativePath);
        if (this.nodes.has(this.key(absolute))) throw `${label} already exists.`;
        this.mkdirs(absolute);
        return label;
      }
      case "rename_workspace_entry": {
        const { absolute, label } = this.workspacePath(args.relativePath);
        if (!this.nodes.has(this.key(absolute))) throw `${label} does not exist.`;
        const parent = labelParent(label);
        const next = parent ? `${parent}/${String(args.newName).trim()}` : String(args.newName).trim();
        this.moveTree(absolute, `${this.approved}/${next}`);
        return next;
      }
      case "move_workspace_entry": {
        const { absolute, label } = this.workspacePath(args.relativePath);
        const destination = String(args.destinationDirectory);
        const name = label.split("/").pop()!;
        const next = destination ? `${destination}/${name}` : name;
        if (this.nodes.has(this.key(`${this.approved}/${next}`))) throw `${next} already exists.`;
        this.moveTree(absolute, `${this.approved}/${next}`);
        return next;
      }
      case "delete_workspace_entry": {
        const { absolute } = this.workspacePath(args.relativePath);
        this.removeTree(absolute);
        return null;
      }
      case "preview_workspace_deletion": {
        const { absolute } = this.workspacePath(args.relativePath);
        const below = [...this.nodes.values()].filter((node) => node.path.startsWith(`${absolute}/`));
        return {
          isDirectory: this.isDirectory(absolute),
          fileCount: below.filter((node) => node.kind === "file").length,
          directoryCount: below.filter((node) => node.kind === "dir").length,
        };
      }
      default:
        throw `Command ${name} not found`;
    }
  }

  private readNote(relative: unknown): unknown {
    const { absolute } = this.workspacePath(relative);
    const node = this.nodes.get(this.key(absolute));
    if (!node) throw `Unable to read ${absolute}: No such file or directory (os error 2)`;
    if (!/\.(md|markdown)$/i.test(node.path)) throw "Plumea only writes Markdown files.";
    if (node.kind === "dir") throw `${node.path} is a folder.`;
    const revision = this.revisionOf(absolute);
    try {
      return { text: strictDecoder.decode(node.bytes), revision };
    } catch {
      return { text: decoder.decode(node.bytes), revision, lossy: true };
    }
  }

  /** The guard of the page's data files: a `.json` name, directly in .plumea or outside it. */
  private dataFilePath(args: Record<string, unknown>, writing = false): { absolute: string; label: string } {
    const meant = this.resolveBase(String(args.root), args.baseDir);
    const open = this.approved !== null && this.key(meant) === this.key(this.approved);
    if (!(open || this.everApproved.has(this.key(meant))) || !this.isDirectory(meant))
      throw writing
        ? `${meant} was not opened as the workspace folder in this run of Plumea.`
        : `${meant} was not chosen as a workspace folder in Plumea.`;
    const path = this.pathBelow(meant, args.relativePath);
    const names = path.label.split("/");
    if (path.label === "") throw "The workspace root cannot be changed from inside Plumea.";
    if (names[0] === ".plumea" && names.length !== 2)
      throw ".plumea holds Plumea's own files and cannot be changed here.";
    const name = names[names.length - 1];
    if (!(name.endsWith(".json") && name.length > ".json".length))
      throw "Plumea keeps its data only in files named *.json.";
    if (this.isDirectory(path.absolute)) throw `${path.absolute} is a folder.`;
    return path;
  }

  private readDataFile(args: Record<string, unknown>): unknown {
    const { absolute } = this.dataFilePath(args);
    const node = this.nodes.get(this.key(absolute));
    if (!node) return null;
    try {
      return {
        text: strictDecoder.decode(this.requireFile(absolute).bytes),
        revision: this.revisionOf(absolute),
      };
    } catch {
      throw `Unable to read ${absolute}: the file is not UTF-8 text.`;
    }
  }

  /** As the note write's revision check, without a backup. */
  private writeDataFile(args: Record<string, unknown>): unknown {
    const { absolute, label } = this.dataFilePath(args, true);
    const expected = args.expectedRevision;
    const exists = this.nodes.has(this.key(absolute));
    if (typeof expected === "string" && exists && this.revisionOf(absolute) !== expected)
      throw `${label} changed outside Plumea since it was opened.`;
    if (typeof expected === "string" && expected !== "" && !exists)
      throw `${label} was removed outside Plumea since it was opened.`;
    this.mkdirs(parentOf(absolute));
    this.putFile(absolute, encoder.encode(String(args.contents)));
    return { path: label, revision: this.revisionOf(absolute) };
  }

  private scanNotes(): unknown {
    const { absolute } = this.workspacePath("");
    const folders: string[] = [];
    const files: string[] = [];
    let truncated = false;
    const walk = (path: string, label: string, depth: number) => {
      for (const node of this.children(path)) {
        const name = node.path.split("/").pop()!;
        const child = label ? `${label}/${name}` : name;
        if (node.kind === "dir") {
          if (name.startsWith(".") || name === "node_modules" || (depth === 0 && name === "data")) continue;
          if (depth + 1 > SCAN_DEPTH) {
            truncated = true;
            continue;
          }
          folders.push(child);
          walk(node.path, child, depth + 1);
        } else if (/\.(md|markdown)$/i.test(name)) {
          files.push(child);
        }
      }
    };
    walk(absolute, "", 0);
    return { folders, files, truncated };
  }

  private bodyFetches = 0;
  private readonly bodyReads = new Map<string, string[]>();

  /** A fetch of note bodies opened by `open_note_bodies`: framed as the program frames them, once only. */
  fetchBodies(url: string): Response {
    const paths = this.bodyReads.get(url);
    this.bodyReads.delete(url);
    if (!paths) return new Response(null, { status: 404 });
    const parts: Uint8Array[] = [];
    for (const relativePath of paths) {
      let header: Record<string, unknown>;
      let text = "";
      try {
        const failure = this.failures.get("read_workspace_note")?.({ relativePath });
        if (failure) throw failure;
        const read = this.readNote(relativePath) as { text: string; revision: string; lossy?: true };
        text = read.text;
        header = { revision: read.revision, bytes: encoder.encode(text).length, ...(read.lossy ? { lossy: true } : {}) };
      } catch (error) {
        header = { error: String(error) };
      }
      parts.push(encoder.encode(`${JSON.stringify(header)}\n`), encoder.encode(text));
    }
    const bytes = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
    let at = 0;
    for (const part of parts) {
      bytes.set(part, at);
      at += part.length;
    }
    return new Response(bytes, { status: 200 });
  }

  /** The scan with each note's revision, size and head, as the native index answers. */
  private indexNotes(): unknown {
    const { folders, files, truncated } = this.scanNotes() as { folders: string[]; files: string[]; truncated: boolean };
    const notes = files.map((path) => {
      try {
        const failure = this.failures.get("read_workspace_note")?.({ relativePath: path });
        if (failure) throw failure;
        const read = this.readNote(path) as { text: string; revision: string; lossy?: true };
        const head = noteHead(read.text);
        const node = this.nodes.get(this.key(this.workspacePath(path).absolute));
        const size = node?.kind === "file" ? node.bytes.length : 0;
        return {
          path,
          revision: read.revision,
          size,
          head,
          ...(read.lossy ? { lossy: true } : {}),
          ...(head === read.text ? { complete: true } : {}),
        };
      } catch (error) {
        return { path, error: String(error) };
      }
    });
    return { folders, truncated, notes };
  }

  /** The old file's revision check, then one rename that never replaces a file. */
  private moveNote(args: Record<string, unknown>): unknown {
    const from = this.workspacePath(args.fromPath);
    const to = this.workspacePath(args.toPath);
    for (const { label } of [from, to]) {
      if (label === "") throw "Plumea cannot write the workspace folder itself.";
      if (label.split("/")[0] === ".plumea") throw "Plumea does not write notes inside .plumea.";
    }
    if (!/\.(md|markdown)$/i.test(to.label)) throw "Plumea only writes Markdown files.";
    const node = this.nodes.get(this.key(from.absolute));
    if (!node) throw `${from.label} was removed outside Plumea since it was opened.`;
    if (node.kind !== "file") throw `${from.absolute} is a folder.`;
    const expected = args.expectedRevision;
    if (typeof expected === "string" && this.revisionOf(from.absolute) !== expected)
      throw `${from.label} changed outside Plumea since it was opened.`;
    // The same file under a name that differs only in case is no other file.
    const taken = this.nodes.get(this.key(to.absolute));
    if (taken && taken !== node) throw `${to.label} already exists.`;
    this.mkdirs(parentOf(to.absolute));
    this.nodes.delete(this.key(from.absolute));
    this.nodes.set(this.key(to.absolute), { ...node, path: to.absolute });
    return { path: to.label, revision: this.revisionOf(to.absolute) };
  }

  /** Removes a note only while it is the version the page saw; a note already gone is success. */
  private deleteNote(args: Record<string, unknown>): unknown {
    const { absolute, label } = this.workspacePath(args.relativePath);
    if (label === "" || !/\.(md|markdown)$/i.test(label)) throw "Plumea only writes Markdown files.";
    const node = this.nodes.get(this.key(absolute));
    if (!node) return null;
    if (node.kind !== "file") throw `${absolute} is a folder.`;
    const expected = args.expectedRevision;
    if (typeof expected === "string" && this.revisionOf(absolute) !== expected)
      throw `${label} changed outside Plumea since it was opened.`;
    this.nodes.delete(this.key(absolute));
    return null;
  }

  private writeNote(args: Record<string, unknown>): unknown {
    const { absolute, label } = this.workspacePath(args.relativePath);
    if (label === "") throw "Plumea cannot write the workspace folder itself.";
    if (label.split("/")[0] === ".plumea") throw "Plumea does not write notes inside .plumea.";
    if (!/\.(md|markdown)$/i.test(label)) throw "Plumea only writes Markdown files.";
    if (this.isDirectory(absolute)) throw `${absolute} is a folder.`;
    const expected = args.expectedRevision;
    const exists = this.nodes.has(this.key(absolute));
    if (typeof expected === "string" && exists && this.revisionOf(absolute) !== expected) {
      throw `${label} changed outside Plumea since it was opened.`;
    }
    // A note the page saw (non-empty revision) that is gone now was deleted outside.
    if (typeof expected === "string" && expected !== "" && !exists) {
      throw `${label} was removed outside Plumea since it was opened.`;
    }
    this.mkdirs(parentOf(absolute));
    if (exists) {
      const backups = `${this.approved}/.plumea/backups`;
      this.mkdirs(backups);
      this.putFile(`${backups}/${backupFileName(label)}`, this.requireFile(absolute).bytes);
    }
    this.putFile(absolute, encoder.encode(String(args.contents)));
    return { path: label, revision: this.revisionOf(absolute) };
  }
}

function normalize(path: string): string {
  const parts = path.split("/").filter((part) => part && part !== ".");
  return `/${parts.join("/")}`;
}

function parentOf(path: string): string {
  const normal = normalize(path);
  const cut = normal.lastIndexOf("/");
  return cut <= 0 ? "/" : normal.slice(0, cut);
}

function labelParent(label: string): string {
  return label.split("/").slice(0, -1).join("/");
}

/** Installs a fresh memory shell as the page's desktop shell; returns it. */
const BODIES_URL = "plumea://localhost/.plumea-bodies/memory-";
let realFetch: typeof fetch | null = null;

export function installMemoryShell(options?: MemoryShellOptions): MemoryShell {
  const shell = new MemoryShell(options);
  Object.defineProperty(window, "__plumeaShell", { value: shell, configurable: true, writable: true });
  // The program's body fetches reach this shell; every other fetch goes where it went.
  realFetch ??= globalThis.fetch;
  const passOn = realFetch;
  globalThis.fetch = (async (input: RequestInfo | URL, init?: RequestInit) => {
    const url = typeof input === "string" ? input : input instanceof URL ? input.href : input.url;
    return url.startsWith(BODIES_URL) ? shell.fetchBodies(url) : passOn(input, init);
  }) as typeof fetch;
  return shell;
}

export function removeShell(): void {
  Reflect.deleteProperty(window, "__plumeaShell");
  if (realFetch) globalThis.fetch = realFetch;
  realFetch = null;
}
