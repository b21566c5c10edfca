import {
  isNoteConflictError,
  isNoteRemovedError,
  messageOr,
  readableName,
  type Note,
  type QuitOutcome,
} from "@/lib/storage";
import {
  canSave,
  openNote,
  openNoteReducer,
  sameText,
  type OpenNoteEvent,
  type OpenNoteState,
} from "@/lib/storage/openNote";
import { AutosaveGate } from "./autosaveGate";
import { AutosaveQueue, type AutosaveState } from "./autosaveQueue";
import { editorUpdateFor, type EditorUpdate } from "./editorSync";
import { ExclusiveWrites } from "./exclusiveWrites";
import { ResultWait } from "./resultWait";
import { quitCopyInput } from "./quitCopy";
import { fieldsToWrite, updateOptionsFor } from "./saveRequest";
import { computeSaveView, modelHasEdits, sameView, textOfSnapshot } from "./saveView";
import type { SaveControllerDeps, SaveControllerInputs, SaveControllerView, SaveSnapshot } from "./saveTypes";

export { RESULT_WAIT_MS } from "./resultWait";

const NOTE_SAVED_MEASURE = "plumea:note-saved";
export type {
  SaveControllerDeps,
  SaveControllerInputs,
  SaveControllerView,
  SaveSnapshot,
  SaveStatus,
  ToastRequest,
} from "./saveTypes";

const FOLDER_CHANGED = "This note belongs to a folder that is no longer open, so it was not saved.";

/**
 * Every write of the open note goes through one controller per editor: autosave with its queue,
 * save now, the conflict choices, and the locks that keep pin, star and "Save a copy" from
 * overlapping a queued save. What the editor believes about the file lives in one open-note
 * model; the controller feeds it every event and carries out the writes it allows.
 */
export class NoteSaveController {
  private readonly queue: AutosaveQueue<SaveSnapshot>;
  private readonly autosave: AutosaveGate;
  private inputs: SaveControllerInputs;
  private model: OpenNoteState;
  /** The editor's fields as last handed in, so only a real change counts as typing. */
  private lastSnapshot: SaveSnapshot;
  private readonly resultWait = new ResultWait();
  private readonly exclusive: ExclusiveWrites;
  private queueSaving = false;
  private checkingDisk = false;
  private paused = false;
  private errorMessage: string | null = null;
  private mounted = true;
  /** The user threw the edits away: nothing waiting is written, nothing is kept. */
  private discarded = false;
  /** The edits were kept as a conflict copy on quitting: the page's storage need not hold them. */
  private keptAtQuit = false;
  /** The discard question waits: autosave holds its writes until it is answered. */
  private heldForQuestion = false;
  private view: SaveControllerView;
  private readonly listeners = new Set<() => void>();

  /**
   * `restoredBase`: the editor starts from text the page kept across a reload, typed over that
   * version of the note, so a change made on disk since then is judged as any outside change.
   */
  constructor(
    inputs: SaveControllerInputs,
    private deps: SaveControllerDeps,
    restoredBase?: Note,
  ) {
    this.inputs = inputs;
    this.lastSnapshot = inputs.snapshot;
    const base = restoredBase ?? inputs.note;
    this.model = openNote(base ?? null, textOfSnapshot(inputs.snapshot));
    if (base)
      this.model = openNoteReducer(this.model, { type: "typed", text: textOfSnapshot(inputs.snapshot) });
    this.queue = new AutosaveQueue<SaveSnapshot>({
      save: () => this.save(),
      onStateChange: (state) => this.onQueueState(state),
      onSaved: () => this.onQueueSaved(),
      onError: (error) => this.onQueueError(error),
    });
    this.autosave = new AutosaveGate(this.queue);
    this.exclusive = new ExclusiveWrites({
      cancelQueue: () => this.queue.cancel(),
      flushQueue: () => this.queue.flush(),
      changed: () => this.refresh(),
      released: () => {
        this.gate();
        this.refresh();
      },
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

  /** The open-note model as it stands (for tests and the hosts' checks). */
  getModel = (): OpenNoteState => this.model;

  setDeps(deps: SaveControllerDeps): void {
    this.deps = deps;
  }

  /** Takes the editor's current inputs; call after every render. */
  update(inputs: SaveControllerInputs): void {
    const noteChanged = inputs.note !== this.inputs.note;
    this.inputs = inputs;
    const snapshot = inputs.snapshot;
    const before = this.lastSnapshot;
    this.lastSnapshot = snapshot;
    if (!sameText(textOfSnapshot(snapshot), textOfSnapshot(before)))
      this.dispatch({ type: "typed", text: textOfSnapshot(snapshot) });
    if (snapshot.isPinned !== before.isPinned || snapshot.isStarred !== before.isStarred)
      this.dispatch({ type: "marked", isPinned: snapshot.isPinned, isStarred: snapshot.isStarred });
    if (noteChanged) this.followNoteInput(inputs.note);
    this.gate();
    this.refresh();
  }

  /** Marks the editor mounted again (React may unmount and remount an instance in development). */
  activate(): void {
    this.mounted = true;
  }

  /** The editor goes away: an autosave that waits is still written, only nothing is shown for it. */
  dispose(): void {
    this.mounted = false;
    this.resultWait.release();
    if (this.discarded) return;
    if (this.queue.getState().hasPendingChanges)
      void this.queue
        .flush()
        .catch((error: unknown) => console.error("Failed to write the note on leaving", error));
  }

  /** "Discard changes": what waits is dropped, and the page's storage lets the text go. */
  discard(): void {
    this.discarded = true;
    this.queue.cancel();
    this.deps.keepDraft?.(null);
  }

  holdForQuestion(held: boolean): void {
    if (this.heldForQuestion === held) return;
    this.heldForQuestion = held;
    this.gate();
    this.refresh();
  }

  /**
   * Before the program quits: the edits are written to the note when the model allows it;
   * otherwise they go to a new note under a conflict-copy name beside it, and when even that
   * fails they stay in the editor (and the page's storage) and the quit is called off.
   */
  async keepBeforeQuit(): Promise<QuitOutcome> {
    if (this.discarded) return { kind: "clean" };
    if ((await this.settleBeforeLeaving()) === "clean" || !this.hasEdits()) return { kind: "clean" };
    const note = this.model.base?.path ?? "";
    try {
      const copy = await this.deps.addNote(quitCopyInput(this.model, this.inputs.directory));
      this.keptAtQuit = true;
      this.deps.keepDraft?.(null);
      return { kind: "copied", note: note || copy.path, copy: copy.path };
    } catch (error) {
      console.error("Failed to keep the open note's edits beside it before quitting", error);
      this.deps.keepDraft?.(this.model);
      return { kind: "held", note };
    }
  }

  // ---- commands ------------------------------------------------------------------------------

  async saveNow(): Promise<void> {
    if (this.exclusive.isHeld()) return;
    if (this.model.status === "conflict" || this.model.status === "removed") {
      // The question is answered before anything is written.
      this.dispatch({ type: "ask" });
      this.refresh();
      return;
    }
    this.paused = false;
    this.errorMessage = null;
    this.autosave.schedule(this.inputs.snapshot);
    this.refresh();
    const ok = await this.queue.flush();
    if (ok && this.mounted) {
      const path = this.model.base?.path;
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

  /** Closes the question; the conflict stays until one of its answers is chosen. */
  cancelConflict(): void {
    this.dispatch({ type: "cancelQuestion" });
    this.refresh();
  }

  async keepMine(): Promise<void> {
    const disk = this.model.disk;
    if (!this.model.base || !disk || !(await this.beginDirectWrite())) return;
    try {
      await this.deps.backUpBeforeOverwrite(disk);
      this.dispatch({ type: "keepMine" });
      await this.write();
      if (!this.mounted) return;
      this.paused = false;
      this.errorMessage = null;
      if (this.model.status === "clean" || this.model.status === "dirty")
        this.deps.toast({
          title: "Your version was kept",
          description: `Written to ${readableName(this.model.base?.path ?? "")}. The previous file is in .plumea/backups.`,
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
    const base = this.model.base;
    if (!base || !(await this.beginDirectWrite())) return;
    try {
      const note = await this.deps.reloadNote(base.id);
      if (!this.mounted) return;
      if (note) this.dispatch({ type: "useDisk", disk: note });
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
    if (!this.model.base || !(await this.beginDirectWrite())) return;
    try {
      this.dispatch({ type: "keepRemoved" });
      await this.write();
      if (!this.mounted) return;
      this.paused = false;
      this.errorMessage = null;
      if (this.model.status !== "removed" && this.model.status !== "conflict")
        this.deps.toast({
          title: "Note kept",
          description: `Written again to ${this.model.base?.path ?? ""}.`,
        });
    } catch (error) {
      if (!this.mounted) return;
      this.onQueueError(error);
    } finally {
      if (this.mounted) this.endDirectWrite();
    }
  }

  /** After the file was removed outside: the page lets the note go as well. */
  letRemovedNoteGo(): void {
    const base = this.model.base;
    this.dispatch({ type: "letGo" });
    this.paused = true;
    this.queue.cancel();
    this.refresh();
    if (base) this.deps.forgetNote(base.id);
  }

  /**
   * Looks at the open note's file (when the window regains focus, when the note opens, and when
   * a rescan no longer lists it): the model decides whether the editor follows, asks, or closes.
   */
  async checkDisk(): Promise<void> {
    const base = this.model.base;
    if (!base || this.checkingDisk || this.busyWithFile()) return;
    this.checkingDisk = true;
    try {
      const revision = await this.deps.noteRevisionOnDisk(base.id);
      if (!this.mounted || this.model.base?.id !== base.id || this.busyWithFile()) return;
      if (
        revision === undefined ||
        revision === base.revision ||
        (revision !== null && this.model.known.includes(revision))
      )
        return;
      const disk = revision === null ? null : await this.deps.reloadNote(base.id);
      if (!this.mounted || this.model.base?.id !== base.id || this.busyWithFile()) return;
      if (revision !== null && !disk) return;
      this.observe(disk);
    } catch (error) {
      console.warn("Could not check the open note on disk", error);
    } finally {
      this.checkingDisk = false;
    }
  }

  beginDirectWrite(): Promise<boolean> {
    return this.exclusive.begin("direct");
  }

  beginMetadataWrite(): Promise<boolean> {
    return this.exclusive.begin("metadata");
  }

  endDirectWrite(): void {
    this.exclusive.end("direct");
  }

  endMetadataWrite(): void {
    this.exclusive.end("metadata");
  }

  /** After "Save a copy": the editor goes on with the copy. */
  adoptDirectTarget(note: Note): void {
    this.model = openNoteReducer(openNote(note), { type: "typed", text: this.model.editor });
    this.refresh();
  }

  cancelPendingSave(): void {
    this.queue.cancel();
  }

  /**
   * Before the page leaves this folder, quits or saves everything: writes a waiting autosave and
   * any edits autosave was never asked to write, and tells whether edits stay unwritten (a
   * conflict, a removal, a read-only note or a failed save keeps them in the editor, marked unsaved).
   */
  async settleBeforeLeaving(): Promise<"clean" | "unwritten"> {
    if (this.model.status === "closed") return "clean";
    if (this.hasEdits() && !this.autosave.holdsWork() && !this.queueSaving) {
      if (!canSave(this.model) || this.exclusive.isHeld() || this.inputs.note?.lossy) return "unwritten";
      this.paused = false;
      this.errorMessage = null;
      this.autosave.schedule(this.inputs.snapshot);
    }
    const ok = await this.flushPending();
    return ok && !this.hasEdits() ? "clean" : "unwritten";
  }

  /** Writes whatever waits (a typed-ahead autosave); true when nothing was left unwritten. */
  async flushPending(): Promise<boolean> {
    if (!this.queue.getState().hasPendingChanges && !this.queueSaving) return true;
    return this.queue.flush();
  }

  /** A save, a conflict or removal choice, or a pin or star write is under way (a waiting autosave is not). */
  private busyWithFile(): boolean {
    const { status } = this.model;
    return (
      status === "conflict" ||
      status === "removed" ||
      status === "saving" ||
      status === "closed" ||
      this.exclusive.isHeld() ||
      this.queueSaving
    );
  }

  private hasEdits(): boolean {
    return modelHasEdits(this.model);
  }

  // ---- the model -----------------------------------------------------------------------------

  /** Runs one event through the model and shows the editor what it decided. */
  private dispatch(event: OpenNoteEvent): void {
    const before = this.model;
    this.model = openNoteReducer(before, event);
    if (this.model === before) return;
    if (this.mounted) this.showEditor(editorUpdateFor(before, this.model, this.inputs.snapshot));
    if (this.model.status !== "clean" && this.model.status !== "dirty") this.queue.cancel();
    if (
      before.status !== "closed" &&
      this.model.status === "closed" &&
      event.type === "diskSeen" &&
      before.base
    )
      this.deps.forgetNote(before.base.id);
  }

  private showEditor(update: EditorUpdate | null): void {
    if (update?.kind === "replace") this.deps.replaceWithDiskNote(update.note);
    else if (update?.kind === "identity") this.deps.adoptExternalIdentity(update.note);
    else if (update?.kind === "marks") this.deps.adoptExternalMarks(update.note);
  }

  private observe(disk: Note | null): void {
    this.dispatch({ type: "diskSeen", disk });
    this.gate();
    this.refresh();
  }

  // ---- saving --------------------------------------------------------------------------------

  /** The queue's save: the editor's text as it is now, checked against the base. */
  private async save(): Promise<void> {
    if (!this.deps.isSameRoot()) throw new Error(FOLDER_CHANGED);
    if (this.model.status === "conflict" || this.model.status === "removed") return;
    this.dispatch({ type: "saveStarted" });
    if (this.status() !== "saving") return;
    await this.write();
    // A refusal that only met a touch or a star moved the base: the text is written against it once.
    if (this.status() === "dirty" && this.retryable) {
      this.retryable = false;
      this.dispatch({ type: "saveStarted" });
      if (this.status() === "saving") await this.write();
    }
    const after = this.status();
    if (after === "conflict" || after === "removed") throw this.lastRefusal;
  }

  private retryable = false;
  private lastRefusal: unknown = null;

  /** The model's state now (read again after every await). */
  private status(): OpenNoteState["status"] {
    return this.model.status;
  }

  /** Carries out the model's save in flight and feeds it the reply. */
  private async write(): Promise<void> {
    const saving = this.model.saving;
    if (!saving) return;
    const base = this.model.base;
    const text = saving.text;
    const fields = fieldsToWrite(saving, this.model.marks);
    this.retryable = false;
    const started = performance.now();
    let saved: Note | null;
    try {
      if (!this.deps.isSameRoot()) throw new Error(FOLDER_CHANGED);
      if (base) {
        saved = await this.deps.updateNote(base.id, fields, updateOptionsFor(saving, base));
      } else {
        saved = await this.deps.addNote({ ...fields, directory: this.inputs.directory });
      }
      if (!saved) throw new Error("Nothing to save yet");
    } catch (error) {
      this.lastRefusal = error;
      if (isNoteRemovedError(error)) {
        this.dispatch({ type: "saveRemoved" });
      } else if (isNoteConflictError(error) && base) {
        const disk = await this.readDisk(base.id);
        const before = this.model.base?.revision;
        this.dispatch({ type: "saveConflicted", disk });
        this.retryable = this.model.status === "dirty" && this.model.base?.revision !== before;
        if (this.model.status !== "conflict" && this.model.status !== "removed") {
          if (!this.retryable) throw error;
        }
      } else {
        this.dispatch({ type: "saveFailed" });
        throw error;
      }
      this.gate();
      this.refresh();
      return;
    }
    this.dispatch({ type: "saved", note: saved, text });
    // A user-timing entry per save, from its start to its reply, for measuring from outside.
    performance.measure?.(NOTE_SAVED_MEASURE, { start: started });
    if (!this.mounted) return;
    const shown = this.resultWait.start(saved, this.inputs.note);
    this.deps.onSave?.(saved);
    await shown;
  }

  /** The file as it is now, for a refused save: null when it is gone. */
  private async readDisk(id: string): Promise<Note | null> {
    try {
      const revision = await this.deps.noteRevisionOnDisk(id);
      if (revision === null) return null;
      return (await this.deps.reloadNote(id)) ?? null;
    } catch (error) {
      console.warn("Could not read the open note after a refused save", error);
      return this.model.disk;
    }
  }

  // ---- following the note the host shows -------------------------------------------------------

  private followNoteInput(input: Note | undefined): void {
    if (!input || !this.mounted) return;
    if (this.resultWait.awaits(input)) {
      this.dispatch({ type: "diskSeen", disk: input });
      this.resultWait.release();
      return;
    }
    if (this.resultWait.isWaiting()) return;
    // The host's copy is what the page last read or wrote for this note: the model judges it.
    this.dispatch({ type: "diskSeen", disk: input });
  }

  // ---- autosave gating -----------------------------------------------------------------------

  private gate(): void {
    const { autoSave, snapshot } = this.inputs;
    const blocked =
      !autoSave ||
      !this.hasEdits() ||
      !canSave(this.model) ||
      this.paused ||
      this.heldForQuestion ||
      this.exclusive.isHeld() ||
      this.errorMessage !== null;
    this.autosave.apply(blocked, snapshot, this.model.status === "saving");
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
    if (isNoteRemovedError(error) || isNoteConflictError(error)) {
      // The model holds the question; nothing waits until it is answered.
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

  // ---- the page's storage --------------------------------------------------------------------

  /** The page's storage holds the text while the editor has edits nobody chose to drop. */
  private keepDraft(): void {
    const keep = !this.discarded && !this.keptAtQuit && this.hasEdits();
    this.deps.keepDraft?.(keep ? this.model : null);
  }

  // ---- view ----------------------------------------------------------------------------------

  private computeView(): SaveControllerView {
    return computeSaveView(this.model, {
      writing: this.queueSaving || this.exclusive.isHeld(),
      errorMessage: this.errorMessage,
      isNew: this.inputs.isNew,
      inputPath: this.inputs.note?.path,
    });
  }

  private refresh(): void {
    this.keepDraft();
    const next = this.computeView();
    if (sameView(next, this.view)) return;
    this.view = next;
    for (const listener of this.listeners) listener();
  }
}
