import {
  isNoteConflictError,
  isNoteRemovedError,
  messageOr,
  readableName,
  type Note,
  type NoteChanges,
  type NoteInput,
  type Tag,
  type UpdateOptions,
} from "@/lib/storage";
import { sameTagSet } from "../dirty";
import { AutosaveQueue, type AutosaveState } from "./autosaveQueue";

/** The editor's fields as handed to a save. */
export interface SaveSnapshot {
  title: string;
  content: string;
  tags: Tag[];
  isPinned: boolean;
  isStarred: boolean;
}

export type SaveStatus = "not-saved" | "saved" | "unsaved" | "saving" | "error" | "conflict" | "removed";

export interface ToastRequest {
  title: string;
  description?: string;
  variant?: "destructive";
}

/** What the controller needs from the store, the editor and the page around it. */
export interface SaveControllerDeps {
  addNote(input: NoteInput): Promise<Note>;
  updateNote(id: string, changes: NoteChanges, options?: UpdateOptions): Promise<Note | null>;
  reloadNote(id: string): Promise<Note | null>;
  /** The note's revision on disk now: null when the file is gone, undefined for an unknown note. */
  noteRevisionOnDisk(id: string): Promise<string | null | undefined>;
  /** Lets a note removed outside go from the page, writing nothing. */
  forgetNote(id: string): void;
  onSave?(note: Note): void;
  reconcileSavedSnapshot(saved: Note, snapshot: SaveSnapshot): void;
  replaceWithDiskNote(note: Note): void;
  adoptExternalIdentity(note: Note): void;
  /** Pin and star written elsewhere (the notes list) for the open note. */
  adoptExternalMarks(note: Note): void;
  toast(request: ToastRequest): void;
  /** Copies the file on disk aside before a forced write, where the native side does not. */
  backUpBeforeOverwrite(note: Note): Promise<void>;
  /** False once the page works in another folder than the one this editor was opened in. */
  isSameRoot(): boolean;
}

export interface SaveControllerInputs {
  note: Note | undefined;
  isNew: boolean;
  directory: string;
  isDirty: boolean;
  autoSave: boolean;
  snapshot: SaveSnapshot;
}

export interface SaveControllerView {
  status: SaveStatus;
  isSaving: boolean;
  hasConflict: boolean;
  conflictPath: string;
  /** The note's file was removed outside: the user keeps the note or lets it go. */
  isRemoved: boolean;
}

interface PendingWait {
  id: string;
  revision: string;
  release: () => void;
  timer: ReturnType<typeof setTimeout>;
}

/**
 * How long a finished save waits for the editor to show its result before the next save may run.
 * The wait keeps saves in step with the editor; it must never hold the queue when the host shows
 * another note (for example after a rename on a page that looks notes up by path).
 */
export const RESULT_WAIT_MS = 1000;

const FOLDER_CHANGED = "This note belongs to a folder that is no longer open, so it was not saved.";
const writeKey = (note: Pick<Note, "id" | "revision">) => `${note.id}\u0000${note.revision}`;

/** How a save meets the file on disk: checked against the revision, forced, or written again after a removal. */
type SaveMode = "checked" | "force" | "recreate";

function sameSnapshot(a: SaveSnapshot, b: SaveSnapshot | null): boolean {
  return (
    b !== null &&
    a.title === b.title &&
    a.content === b.content &&
    a.tags === b.tags &&
    a.isPinned === b.isPinned &&
    a.isStarred === b.isStarred
  );
}

function sameText(a: Pick<Note, "content" | "tags">, b: Pick<Note, "content" | "tags">): boolean {
  return a.content === b.content && sameTagSet(a.tags, b.tags);
}

/**
 * Every write of the open note goes through one controller per editor: autosave with its queue,
 * save now, the conflict choices, and the locks that keep pin, star and "Save a copy" from
 * overlapping a queued save.
 */
export class NoteSaveController {
  private readonly queue: AutosaveQueue<SaveSnapshot>;
  private inputs: SaveControllerInputs;
  private target: Note | null;
  private lastSeen: Note | null;
  /** Revisions this editor wrote or loaded itself; a late echo of one of them changes nothing. */
  private readonly ownWrites = new Set<string>();
  private wait: PendingWait | null = null;
  private queueSaving = false;
  private directWrite = false;
  private metadataWrite = false;
  private conflict = false;
  private removed = false;
  private checkingDisk = false;
  private paused = false;
  private errorMessage: string | null = null;
  private mounted = true;
  /** What the gate last acted on; it acts again only when one of these changes. */
  private gated: { blocked: boolean; snapshot: SaveSnapshot | null } = { blocked: true, snapshot: null };
  /** The snapshot the queue holds or is writing, so the gate does not queue the same one twice. */
  private queuedSnapshot: SaveSnapshot | null = null;
  private view: SaveControllerView;
  private readonly listeners = new Set<() => void>();

  constructor(
    inputs: SaveControllerInputs,
    private deps: SaveControllerDeps,
  ) {
    this.inputs = inputs;
    this.target = inputs.note ?? null;
    this.lastSeen = inputs.note ?? null;
    if (inputs.note) this.ownWrites.add(writeKey(inputs.note));
    this.queue = new AutosaveQueue<SaveSnapshot>({
      save: (snapshot) => this.save(snapshot, "checked"),
      onStateChange: (state) => this.onQueueState(state),
      onSaved: () => this.onQueueSaved(),
      onError: (error) => this.onQueueError(error),
    });
    this.view = this.computeView();
  }

  // ---- wiring for the hook -------------------------------------------------------------------

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  getView = (): SaveControllerView => this.view;

  setDeps(deps: SaveControllerDeps): void {
    this.deps = deps;
  }

  /** Takes the editor's current inputs; call after every render. */
  update(inputs: SaveControllerInputs): void {
    const noteChanged = inputs.note !== this.inputs.note;
    this.inputs = inputs;
    if (noteChanged) this.followNoteInput(inputs.note);
    this.gate();
    this.refresh();
  }

  /** Marks the editor mounted again (React may unmount and remount an instance in development). */
  activate(): void {
    this.mounted = true;
  }

  dispose(): void {
    this.mounted = false;
    this.queue.cancel();
    this.releaseWait();
  }

  // ---- commands ------------------------------------------------------------------------------

  async saveNow(): Promise<void> {
    if (this.directWrite || this.metadataWrite) return;
    this.paused = false;
    this.errorMessage = null;
    this.scheduleSnapshot(this.inputs.snapshot);
    this.refresh();
    const ok = await this.queue.flush();
    if (ok && this.mounted) {
      const path = this.target?.path;
      this.deps.toast({
        title: "Note saved",
        description: path ? `Written to ${readableName(path)}.` : "The note was written.",
      });
    }
  }

  resumeAfterEdit(): void {
    if (this.errorMessage === null && !this.paused) return;
    this.errorMessage = null;
    this.paused = false;
    this.refresh();
  }

  cancelConflict(): void {
    this.conflict = false;
    this.refresh();
  }

  async keepMine(): Promise<void> {
    if (!this.target || !(await this.beginDirectWrite())) return;
    try {
      await this.save(this.inputs.snapshot, "force");
      if (!this.mounted) return;
      this.conflict = false;
      this.paused = false;
      this.errorMessage = null;
      this.deps.toast({
        title: "Your version was kept",
        description: `Written to ${readableName(this.target?.path ?? "")}. The previous file is in .plumea/backups.`,
      });
    } catch (error) {
      if (!this.mounted) return;
      this.errorMessage = messageOr(error, "Unable to save the current note.");
      this.deps.toast({ title: "Save failed", description: this.errorMessage, variant: "destructive" });
    } finally {
      if (this.mounted) this.endDirectWrite();
    }
  }

  async useTheirs(): Promise<void> {
    const target = this.target;
    if (!target || !(await this.beginDirectWrite())) return;
    try {
      const note = await this.deps.reloadNote(target.id);
      if (!this.mounted) return;
      if (note) {
        this.target = note;
        this.lastSeen = note;
        this.ownWrites.add(writeKey(note));
        this.deps.replaceWithDiskNote(note);
      }
      this.conflict = false;
      this.paused = false;
      this.errorMessage = null;
      this.deps.toast({ title: "Reloaded from disk" });
    } catch (error) {
      if (!this.mounted) return;
      this.deps.toast({
        title: "Could not reload the note",
        description: messageOr(error, "Unable to read the note file."),
        variant: "destructive",
      });
    } finally {
      if (this.mounted) this.endDirectWrite();
    }
  }

  /** After the file was removed outside: writes the note again, with the front matter it had. */
  async keepRemovedNote(): Promise<void> {
    if (!this.target || !(await this.beginDirectWrite())) return;
    try {
      await this.save(this.inputs.snapshot, "recreate");
      if (!this.mounted) return;
      this.removed = false;
      this.paused = false;
      this.errorMessage = null;
      this.deps.toast({ title: "Note kept", description: `Written again to ${this.target?.path ?? ""}.` });
    } catch (error) {
      if (!this.mounted) return;
      this.removed = false;
      this.onQueueError(error);
    } finally {
      if (this.mounted) this.endDirectWrite();
    }
  }

  /** After the file was removed outside: the page lets the note go as well. */
  letRemovedNoteGo(): void {
    const target = this.target;
    this.removed = false;
    this.paused = true;
    this.queue.cancel();
    this.refresh();
    if (target) this.deps.forgetNote(target.id);
  }

  /**
   * Looks at the open note's file (when the window regains focus and when the note opens): a clean
   * editor takes a newer text from disk; one with edits meets the conflict, or the removal, at once.
   */
  async checkDisk(): Promise<void> {
    const target = this.target;
    if (!target || this.checkingDisk || this.busyWithFile()) return;
    this.checkingDisk = true;
    try {
      const revision = await this.deps.noteRevisionOnDisk(target.id);
      if (!this.mounted || this.target !== target || this.busyWithFile()) return;
      if (
        revision === undefined ||
        revision === target.revision ||
        this.ownWrites.has(writeKey({ id: target.id, revision: revision ?? "" }))
      )
        return;
      const edited = this.hasEditsBeyond(this.lastSeen);
      if (revision === null) {
        if (!edited) this.deps.forgetNote(target.id);
        else this.showRemoved();
        return;
      }
      if (edited) {
        this.conflict = true;
        this.paused = true;
        this.queue.cancel();
        this.gate();
        this.refresh();
        return;
      }
      const note = await this.deps.reloadNote(target.id);
      if (!note || !this.mounted || this.target !== target || this.hasEditsBeyond(this.lastSeen)) return;
      this.target = note;
      this.lastSeen = note;
      this.ownWrites.add(writeKey(note));
      this.deps.replaceWithDiskNote(note);
    } catch (error) {
      console.warn("Could not check the open note on disk", error);
    } finally {
      this.checkingDisk = false;
    }
  }

  beginDirectWrite(): Promise<boolean> {
    return this.beginExclusive("direct");
  }

  beginMetadataWrite(): Promise<boolean> {
    return this.beginExclusive("metadata");
  }

  endDirectWrite(): void {
    this.directWrite = false;
    this.gate();
    this.refresh();
  }

  endMetadataWrite(): void {
    this.metadataWrite = false;
    this.gate();
    this.refresh();
  }

  /** After "Save a copy": the editor goes on with the copy. */
  adoptDirectTarget(note: Note): void {
    this.target = note;
    this.lastSeen = note;
    this.ownWrites.add(writeKey(note));
  }

  cancelPendingSave(): void {
    this.queue.cancel();
  }

  /**
   * Before the page leaves this folder: writes a waiting autosave, and tells whether edits stay
   * unwritten (a failed save, or edits that autosave was never asked to write).
   */
  async settleBeforeLeaving(): Promise<"clean" | "unwritten"> {
    // Edits autosave was never asked to write (it is off, or a draft) are written now, to this
    // note's own folder; a conflict or a failure keeps them in the editor, marked unsaved.
    if (this.inputs.isDirty && !this.queueHoldsWork() && !this.queueSaving) {
      if (this.conflict || this.directWrite || this.metadataWrite) return "unwritten";
      this.paused = false;
      this.errorMessage = null;
      this.scheduleSnapshot(this.inputs.snapshot);
    }
    const ok = await this.flushPending();
    return ok ? "clean" : "unwritten";
  }

  /** Writes whatever waits (a typed-ahead autosave); true when nothing was left unwritten. */
  async flushPending(): Promise<boolean> {
    if (!this.queue.getState().hasPendingChanges && !this.queueSaving) return true;
    return this.queue.flush();
  }

  /** A save, a conflict or removal choice, or a pin or star write is under way (a waiting autosave is not). */
  private busyWithFile(): boolean {
    return this.conflict || this.removed || this.directWrite || this.metadataWrite || this.queueSaving;
  }

  /** Whether the editor shows anything other than `seen` (the note as it last read or wrote it). */
  private hasEditsBeyond(seen: Note | null): boolean {
    const snapshot = this.inputs.snapshot;
    return !seen || snapshot.title !== seen.title || !sameText(snapshot, seen);
  }

  private showRemoved(): void {
    this.removed = true;
    this.conflict = false;
    this.paused = true;
    this.errorMessage = null;
    this.queue.cancel();
    this.gate();
    this.refresh();
  }

  // ---- saving --------------------------------------------------------------------------------

  private async save(snapshot: SaveSnapshot, mode: SaveMode): Promise<void> {
    if (!this.deps.isSameRoot()) throw new Error(FOLDER_CHANGED);
    const fields = {
      title: snapshot.title || "Untitled",
      content: snapshot.content,
      tags: snapshot.tags,
      isPinned: snapshot.isPinned,
      isStarred: snapshot.isStarred,
    };
    const target = this.target;
    let saved: Note | null;
    if (target) {
      if (mode === "force") await this.deps.backUpBeforeOverwrite(target);
      // The editor's own revision, never the store's: a rescan refreshes those from disk.
      const options: UpdateOptions =
        mode === "force"
          ? { force: true }
          : mode === "recreate"
            ? { recreate: true, restoring: target }
            : { expectedRevision: target.revision };
      saved = await this.deps.updateNote(target.id, fields, options);
    } else {
      saved = await this.deps.addNote({ ...fields, directory: this.inputs.directory });
    }
    if (!saved) throw new Error("Nothing to save yet");
    this.target = saved;
    this.lastSeen = saved;
    this.ownWrites.add(writeKey(saved));
    if (!this.mounted) return;
    this.deps.reconcileSavedSnapshot(saved, snapshot);
    const shown = this.waitForResult(saved);
    this.deps.onSave?.(saved);
    await shown;
  }

  private waitForResult(saved: Note): Promise<void> {
    this.releaseWait();
    const input = this.inputs.note;
    if (input && input.id === saved.id && input.revision === saved.revision) return Promise.resolve();
    return new Promise<void>((resolve) => {
      const wait: PendingWait = {
        id: saved.id,
        revision: saved.revision,
        release: () => {
          clearTimeout(wait.timer);
          if (this.wait === wait) this.wait = null;
          resolve();
        },
        timer: setTimeout(() => wait.release(), RESULT_WAIT_MS),
      };
      this.wait = wait;
    });
  }

  private releaseWait(): void {
    this.wait?.release();
  }

  private async beginExclusive(kind: "direct" | "metadata"): Promise<boolean> {
    if (this.directWrite || this.metadataWrite) return false;
    if (kind === "direct") this.directWrite = true;
    else this.metadataWrite = true;
    this.queue.cancel();
    this.refresh();
    const ok = await this.queue.flush();
    if (!ok) {
      if (kind === "direct") this.directWrite = false;
      else this.metadataWrite = false;
      this.refresh();
    }
    return ok;
  }

  // ---- following the note the host shows -------------------------------------------------------

  private followNoteInput(input: Note | undefined): void {
    if (!input || !this.mounted) return;
    const wait = this.wait;
    if (wait && input.id === wait.id && input.revision === wait.revision) {
      this.target = input;
      this.lastSeen = input;
      wait.release();
      return;
    }
    if (wait) return;
    // A late echo of an earlier write of ours holds nothing new and may be older than the target.
    if (this.ownWrites.has(writeKey(input))) return;

    const lastSeen = this.lastSeen;
    if (lastSeen && lastSeen.id !== input.id) {
      // The open note got a new title or folder elsewhere.
      const snapshot = this.inputs.snapshot;
      if (snapshot.title === lastSeen.title && sameText(snapshot, lastSeen))
        this.deps.replaceWithDiskNote(input);
      else if (snapshot.title !== input.title) this.deps.adoptExternalIdentity(input);
    } else if (
      lastSeen &&
      !sameText(lastSeen, input) &&
      !this.hasEditsBeyond(lastSeen) &&
      !this.busyWithFile()
    ) {
      // New text from disk (a rescan, another device) for an editor without edits: it shows that text.
      this.queue.cancel();
      this.target = input;
      this.lastSeen = input;
      this.deps.replaceWithDiskNote(input);
      return;
    } else if (lastSeen && (lastSeen.isPinned !== input.isPinned || lastSeen.isStarred !== input.isStarred)) {
      // Pinned or starred from the list: the editor's next save must not write the old marks back.
      this.deps.adoptExternalMarks(input);
    }
    // Only a write that kept the text the editor knows may become the revision it saves against;
    // otherwise the file changed outside and the next save has to meet the conflict.
    // A write that leaves the file as this editor shows it (an assistant edit the editor took over) is
    // safe to save against as well.
    const keepsKnownText = !lastSeen || sameText(lastSeen, input) || sameText(this.inputs.snapshot, input);
    this.target = keepsKnownText || !this.target ? input : { ...input, revision: this.target.revision };
    this.lastSeen = input;
  }

  // ---- autosave gating -----------------------------------------------------------------------

  private gate(): void {
    const { autoSave, isDirty, snapshot } = this.inputs;
    const blocked =
      !autoSave ||
      !isDirty ||
      this.conflict ||
      this.removed ||
      this.paused ||
      this.metadataWrite ||
      this.directWrite ||
      this.errorMessage !== null;
    const last = this.gated;
    if (blocked === last.blocked && (blocked || sameSnapshot(snapshot, last.snapshot))) return;
    this.gated = { blocked, snapshot };
    if (blocked) this.queue.cancel();
    else if (!sameSnapshot(snapshot, this.queuedSnapshot) || !this.queueHoldsWork())
      this.scheduleSnapshot(snapshot);
  }

  private queueHoldsWork(): boolean {
    const state = this.queue.getState();
    return state.hasPendingChanges || state.isSaving || state.status === "scheduled";
  }

  private scheduleSnapshot(snapshot: SaveSnapshot): void {
    this.queuedSnapshot = snapshot;
    this.queue.schedule(snapshot);
  }

  private onQueueState(state: AutosaveState): void {
    if (state.isSaving === this.queueSaving) return;
    this.queueSaving = state.isSaving;
    this.refresh();
  }

  private onQueueSaved(): void {
    if (!this.mounted || this.errorMessage === null) return;
    this.errorMessage = null;
    this.refresh();
  }

  private onQueueError(error: unknown): void {
    if (!this.mounted) return;
    if (isNoteRemovedError(error)) {
      this.showRemoved();
      return;
    }
    if (isNoteConflictError(error)) {
      this.conflict = true;
      this.paused = true;
      this.errorMessage = null;
      this.queue.cancel();
    } else {
      this.errorMessage = messageOr(error, "Unable to save the current note.");
      this.deps.toast({ title: "Save failed", description: this.errorMessage, variant: "destructive" });
    }
    this.gate();
    this.refresh();
  }

  // ---- view ----------------------------------------------------------------------------------

  private computeView(): SaveControllerView {
    const saving = this.queueSaving || this.directWrite || this.metadataWrite;
    let status: SaveStatus;
    if (this.removed) status = "removed";
    else if (this.conflict) status = "conflict";
    else if (saving) status = "saving";
    else if (this.errorMessage !== null) status = "error";
    else if (this.inputs.isDirty) status = "unsaved";
    else if (this.inputs.isNew && !this.target) status = "not-saved";
    else status = "saved";
    return {
      status,
      isSaving: saving,
      hasConflict: this.conflict,
      conflictPath: this.target?.path ?? this.inputs.note?.path ?? "",
      isRemoved: this.removed,
    };
  }

  private refresh(): void {
    const next = this.computeView();
    const current = this.view;
    if (
      next.status === current.status &&
      next.isSaving === current.isSaving &&
      next.hasConflict === current.hasConflict &&
      next.conflictPath === current.conflictPath &&
      next.isRemoved === current.isRemoved
    ) {
      return;
    }
    this.view = next;
    for (const listener of this.listeners) listener();
  }
}
