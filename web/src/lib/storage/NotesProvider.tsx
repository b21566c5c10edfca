/* eslint-disable react-hooks/set-state-in-effect -- this provider mirrors storage that lives outside React: its effects reset and fill state when the root or scan changes. */
import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from "react";
import { v4 as uuidv4 } from "uuid";
import { errorText, isNoteConflictError, messageOr, NoteRemovedError } from "./errors";
import { useFileSystem } from "./FileSystemProvider";
import {
  newNoteText,
  noteFromFile,
  noteMetadataOf,
  noteTitleFromPath,
  rewriteNoteText,
  TagResolver,
} from "./format/noteFile";
import { uniqueNamePath, uniqueNotePath, uniqueNotePaths } from "./format/noteNames";
import {
  detectLegacyNotes,
  runLegacyImport,
  type MigrationResult,
  type PendingMigration,
} from "./legacyImport";
import { createNotesLoadProgress, type NotesLoadProgress } from "./loadProgress";
import { loadFailureText, loadWorkspaceNotes, markedLossy, plural, type NoteFailure } from "./loadNotes";
import { emitNoteDeleted, emitNotePathChanged } from "./noteEvents";
import { keepLaterChanges, movedLabel } from "./noteJournal";
import {
  deleteNoteFile,
  readNoteForRewrite,
  readNoteRevision,
  readNoteWithRevision,
  saveNoteAt,
  writeNewNoteFile,
} from "./noteFiles";
import {
  defaultTags,
  defaultVisionBoards,
  lossyNoteText,
  lossyRewriteText,
  NEW_TAG_COLOR,
  type BoardItem,
  type Note,
  type Tag,
  type VisionBoard,
} from "./noteTypes";
import { parentLabel } from "./paths";
import type { NotesBundle } from "./sidecarFiles";
import { rootKey, type StorageRoot } from "./types";
import { useLatest } from "./useLatest";
import { writeWelcomeNotes } from "./welcomeNotes";
import { useWorkspace } from "./WorkspaceProvider";

export type NotesStatus = "no-workspace" | "loading" | "ready" | "error";

export interface NoteInput {
  title?: string;
  content?: string;
  createdAt?: string;
  tags?: Tag[];
  isPinned?: boolean;
  isStarred?: boolean;
  /** Folder label, "" for the root. */
  directory?: string;
  /** The path the caller showed the user; the call fails when the note would land elsewhere. */
  expectedPath?: string;
}

export interface NoteChanges {
  title?: string;
  content?: string;
  tags?: Tag[];
  isPinned?: boolean;
  isStarred?: boolean;
  createdAt?: string;
  directory?: string;
}

export interface UpdateOptions {
  /** Write without the revision check (the user chose to keep the page's text). */
  force?: boolean;
  /**
   * The revision the caller last read or wrote itself. An editor passes it so that a rescan,
   * which refreshes the store's revisions from disk, cannot hide an outside edit from it.
   */
  expectedRevision?: string;
  /**
   * Write the note again after it was removed outside (the user chose to keep it), with the
   * front matter it had; a file that appeared at its place since is not replaced.
   */
  recreate?: boolean;
  /** The note as the editor knew it, for when a rescan dropped it from the list. */
  restoring?: Note;
}

export type PinResult = { ok: true } | { ok: false; reason: string };

export interface NotesContextValue {
  notes: Note[];
  tags: Tag[];
  visionBoards: VisionBoard[];
  activeNote: Note | null;
  notesStatus: NotesStatus;
  notesError: string | null;
  noteFailures: NoteFailure[];
  /** Set when a moved note's old file could not be removed: the store follows the new file. */
  notesWarning: string | null;
  dismissNotesWarning(): void;
  /** How many notes the current load has read, for a progress line. */
  notesLoadProgress: NotesLoadProgress;
  reloadNotes(): void;
  pendingMigration: PendingMigration | null;
  runMigration(): Promise<MigrationResult | null>;
  dismissMigration(): void;
  addNote(input: NoteInput): Promise<Note>;
  addNotes(
    inputs: NoteInput[],
    directory?: string,
  ): Promise<{ created: Note[]; failures: { title: string; message: string }[] }>;
  /** Null when no note has that id; rejects with NoteConflictError when the file changed on disk. */
  updateNote(id: string, changes: NoteChanges, options?: UpdateOptions): Promise<Note | null>;
  moveNote(id: string, directory: string): Promise<Note | null>;
  reloadNote(id: string): Promise<Note | null>;
  /** The note's revision on disk now, null when its file is gone (undefined for an unknown id). */
  noteRevisionOnDisk(id: string): Promise<string | null | undefined>;
  /** Drops a note whose file was removed outside from the list, writing nothing. */
  forgetNote(id: string): void;
  deleteNote(id: string): Promise<void>;
  togglePin(id: string): Promise<PinResult>;
  toggleStar(id: string): Promise<void>;
  addTag(input: { name: string; color: string }): Tag;
  updateTag(id: string, changes: Partial<Omit<Tag, "id">>): void;
  deleteTag(id: string): Promise<void>;
  addVisionBoard(input: { name?: string; items?: BoardItem[] }): Promise<VisionBoard>;
  updateVisionBoard(id: string, changes: Partial<Omit<VisionBoard, "id">>): void;
  deleteVisionBoard(id: string): void;
  setActiveNote(note: Note | null): void;
  getCurrentBundle(): { notes: Note[]; tags: Tag[]; visionBoards: VisionBoard[] };
  persistBundle(bundle?: NotesBundle): Promise<void>;
}

export const PIN_LIMIT = 5;
export const NOTES_LOADED_MARK = "plumea:notes-loaded";
const NO_ROOT = "Choose a folder for your notes before saving.";

const NotesContext = createContext<NotesContextValue | null>(null);

export function useNotes(): NotesContextValue {
  const value = useContext(NotesContext);
  if (!value) throw new Error("useNotes must be used within a NotesProvider");
  return value;
}

interface FirstRun {
  readonly key: string;
  readonly run: Promise<{ pending: PendingMigration | null; wroteWelcome: boolean }>;
  /** Set once one load has acted on the outcome. */
  applied: boolean;
}

/** The first open of a folder: older notes to offer, or the welcome notes in an empty one. */
async function firstOpen(root: StorageRoot, empty: boolean): Promise<Awaited<FirstRun["run"]>> {
  const pending = await detectLegacyNotes(root);
  const wroteWelcome = empty && pending === null;
  if (wroteWelcome) await writeWelcomeNotes(root);
  return { pending, wroteWelcome };
}

export function NotesProvider({ children }: { children: ReactNode }) {
  const fileSystem = useFileSystem();
  const { status: storageStatus, rootHandle, loadNotesBundle, saveNotesBundle, sidecar } = fileSystem;
  const { scan, scanStatus, refresh, noteJournal } = useWorkspace();
  const ready = storageStatus === "ready" && rootHandle !== null;
  const readyRoot = ready ? rootHandle : null;

  const [notes, setNotesState] = useState<Note[]>([]);
  const [tags, setTags] = useState<Tag[]>(defaultTags);
  const [visionBoards, setVisionBoards] = useState<VisionBoard[]>(defaultVisionBoards);
  const [activeNote, setActiveNoteState] = useState<Note | null>(null);
  const [notesStatus, setNotesStatus] = useState<NotesStatus>("no-workspace");
  const [notesError, setNotesError] = useState<string | null>(null);
  const [noteFailures, setNoteFailures] = useState<NoteFailure[]>([]);
  const [notesWarning, setNotesWarning] = useState<string | null>(null);
  const [pendingMigration, setPendingMigration] = useState<PendingMigration | null>(null);
  const [bundleRoot, setBundleRoot] = useState<StorageRoot | null | undefined>(undefined);
  const [bundleAttempt, setBundleAttempt] = useState(0);

  const [notesLoadProgress] = useState(createNotesLoadProgress);
  const notesRef = useRef<Note[]>([]);
  // The last text read from or written to the files of notes the page acted on, so a note
  // removed outside can be written again with every front-matter key it had.
  const knownTexts = useRef(new Map<string, string>());
  const activeRef = useRef<Note | null>(null);
  // Old id → current id of notes whose folder the page renamed or moved: a save already on its
  // way with the old id still reaches the note at its new place.
  const movedIds = useRef(new Map<string, string>());
  const firstRun = useRef<FirstRun | null>(null);
  const tagsRef = useLatest(tags);
  const boardsRef = useLatest(visionBoards);
  const rootRef = useLatest(readyRoot);
  const scanRef = useLatest(scan);
  const pendingRef = useLatest(pendingMigration);

  const setNotes = useCallback((update: (current: Note[]) => Note[]) => {
    notesRef.current = update(notesRef.current);
    setNotesState(notesRef.current);
  }, []);

  const setActiveNote = useCallback((note: Note | null) => {
    activeRef.current = note;
    setActiveNoteState(note);
  }, []);

  const replaceNote = useCallback(
    (oldId: string, note: Note) => {
      setNotes((current) => current.map((existing) => (existing.id === oldId ? note : existing)));
      if (activeRef.current?.id === oldId) setActiveNote(note);
    },
    [setNotes, setActiveNote],
  );

  const findNote = useCallback((id: string): Note | undefined => {
    const byId = (wanted: string) => notesRef.current.find((candidate) => candidate.id === wanted);
    const moved = movedIds.current.get(id);
    return byId(id) ?? (moved === undefined ? undefined : byId(moved));
  }, []);

  // A folder the page renamed or moved takes its notes along at once, before the rescan that
  // follows: the open note's next save goes to the new place instead of recreating the old one.
  useEffect(
    () =>
      noteJournal.onFolderChange((from, to) => {
        if (to === null) {
          setNotes((current) => current.filter((note) => movedLabel(note.path, from, "") === note.path));
          return;
        }
        const follow = (note: Note): Note => {
          const path = movedLabel(note.path, from, to);
          if (path === note.path) return note;
          movedIds.current.set(note.id, path);
          const known = knownTexts.current.get(note.path);
          if (known !== undefined) {
            knownTexts.current.delete(note.path);
            knownTexts.current.set(path, known);
          }
          return { ...note, id: path, path };
        };
        for (const [old, target] of movedIds.current) movedIds.current.set(old, movedLabel(target, from, to));
        setNotes((current) => current.map(follow));
        const open = activeRef.current;
        if (open && follow(open) !== open) setActiveNote(follow(open));
      }),
    [noteJournal, setNotes, setActiveNote],
  );

  const requireRoot = useCallback((): StorageRoot => {
    const root = rootRef.current;
    if (!root) throw new Error(NO_ROOT);
    return root;
  }, [rootRef]);

  // Notes follow every new scan.
  const notesRoot = useRef<StorageRoot | null>(null);
  useEffect(() => {
    // Nothing of the previous folder stays listed or editable once the root changed.
    if (notesRoot.current !== readyRoot) {
      notesRoot.current = readyRoot;
      movedIds.current.clear();
      setNotes(() => []);
      setNoteFailures([]);
      setActiveNote(null);
    }
    if (!readyRoot) {
      firstRun.current = null;
      // Resets follow the storage and scan state, which live outside this provider.
      setNotes(() => []);
      setNoteFailures([]);
      setNotesStatus("no-workspace");
      return;
    }
    if (scanStatus !== "ready" || !scan) {
      setNotesStatus(scanStatus === "error" ? "error" : "loading");
      return;
    }
    // Tag names in the files resolve against this folder's own tag list, so it loads first.
    if (bundleRoot !== readyRoot) {
      setNotesStatus("loading");
      return;
    }
    let stale = false;
    // Changes the page completes after the scan began are newer than what the load reads.
    const mark = noteJournal.scanMark(scan) ?? noteJournal.mark();
    void (async () => {
      setNotesStatus("loading");
      try {
        const key = rootKey(readyRoot);
        // Taken before the first await: a scan that arrives meanwhile (the window's focus)
        // waits for this folder's first open instead of writing the welcome notes again.
        let first = firstRun.current;
        if (first?.key !== key) {
          first = { key, run: firstOpen(readyRoot, scan.files.length === 0), applied: false };
          firstRun.current = first;
          const started = first;
          started.run.catch(() => {
            if (firstRun.current === started) firstRun.current = null;
          });
        }
        const outcome = await first.run;
        if (stale) return;
        if (!first.applied) {
          first.applied = true;
          setPendingMigration(outcome.pending);
          if (outcome.wroteWelcome) {
            // The new scan starts this sequence again, which then loads.
            void refresh();
            return;
          }
        }
        // Another device may have added tags with the notes that carry them: its list is merged in
        // first, so a name it knows resolves to its tag rather than to a second one.
        await sidecar.refreshSharedFiles(readyRoot);
        if (stale) return;
        const loaded = await loadWorkspaceNotes(readyRoot, scan, tagsRef.current, (done, total) => {
          if (!stale) notesLoadProgress.report({ done, total });
        });
        if (stale) return;
        notesLoadProgress.report(null);
        const kept = keepLaterChanges(
          loaded.notes,
          loaded.failures,
          noteJournal.since(key, mark),
          notesRef.current,
        );
        setNotes(() => kept.notes);
        setNoteFailures(kept.failures);
        setNotesError(loadFailureText(kept.failures));
        setNotesStatus("ready");
        // A user-timing mark, so the open time of a large workspace can be measured from outside.
        performance.mark?.(NOTES_LOADED_MARK, { detail: { count: loaded.notes.length } });
        if (loaded.discoveredTags.length > 0) {
          setTags((current) => {
            const names = new Set(current.map((tag) => tag.name.toLowerCase()));
            const added = loaded.discoveredTags.filter((tag) => !names.has(tag.name.toLowerCase()));
            return added.length > 0 ? [...current, ...added] : current;
          });
        }
      } catch (error) {
        if (stale) return;
        notesLoadProgress.report(null);
        console.error("Failed to load notes from the workspace", error);
        setNotesStatus("error");
        setNotesError(messageOr(error, "Unable to read notes from this folder."));
      }
    })();
    return () => {
      stale = true;
      notesLoadProgress.report(null);
    };
  }, [
    readyRoot,
    scan,
    scanStatus,
    bundleRoot,
    refresh,
    setNotes,
    setActiveNote,
    tagsRef,
    notesLoadProgress,
    noteJournal,
    sidecar,
  ]);

  // Once this folder's lists are loaded, the other side's changes to them are merged in as found.
  useEffect(() => {
    if (!readyRoot || bundleRoot !== readyRoot) return;
    const detachTags = sidecar.attachStore(readyRoot, "tags", {
      current: () => tagsRef.current,
      adopt: (merge) => {
        // The ref first: a load that resolves tag names right after this uses the merged list.
        tagsRef.current = merge(tagsRef.current) as Tag[];
        setTags((current) => merge(current) as Tag[]);
      },
    });
    const detachBoards = sidecar.attachStore(readyRoot, "visionBoards", {
      current: () => boardsRef.current,
      adopt: (merge) => setVisionBoards((current) => merge(current) as VisionBoard[]),
    });
    return () => {
      detachTags();
      detachBoards();
    };
  }, [readyRoot, bundleRoot, sidecar, tagsRef, boardsRef]);

  // Tag list and boards: loaded per root before anything is saved to it.
  useEffect(() => {
    if (storageStatus === "uninitialized") return;
    setBundleRoot(undefined);
    if (!readyRoot) {
      setBundleRoot(null);
      return;
    }
    let stale = false;
    void (async () => {
      try {
        const bundle = await loadNotesBundle();
        if (stale) return;
        if (bundle) {
          // A list whose entries are all something else than tags is the user's, not empty.
          setTags(bundle.tags.length > 0 || bundle.otherTagEntries > 0 ? bundle.tags : defaultTags());
          setVisionBoards(bundle.visionBoards.length > 0 ? bundle.visionBoards : defaultVisionBoards());
        } else if (
          fileSystem.sidecar.blockedFiles(readyRoot).some((block) => block.group === "notes-bundle")
        ) {
          // A file that exists but cannot be read: the lists stay as they are, and its saves wait.
          console.error("Failed to load tags and vision boards", fileSystem.lastError);
        } else {
          setTags(defaultTags());
          setVisionBoards(defaultVisionBoards());
        }
      } catch (error) {
        console.error("Failed to load tags and vision boards", error);
      }
      if (!stale) setBundleRoot(readyRoot);
    })();
    return () => {
      stale = true;
    };
    // loadNotesBundle changes with the root, which is already a dependency.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [storageStatus, readyRoot, bundleAttempt]);

  useEffect(() => {
    if (!readyRoot || bundleRoot !== readyRoot) return;
    saveNotesBundle({ tags, visionBoards }).catch((error) =>
      console.error("Error saving tags and vision boards", error),
    );
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [tags, visionBoards, bundleRoot]);

  const reloadNotes = useCallback(() => {
    if (fileSystem.blockedFiles.some((block) => block.group === "notes-bundle"))
      setBundleAttempt((n) => n + 1);
    void refresh();
  }, [fileSystem.blockedFiles, refresh]);

  const createNote = useCallback(
    async (root: StorageRoot, input: NoteInput, path: string, retry: boolean): Promise<Note> => {
      const now = new Date().toISOString();
      const title = input.title?.trim() || "Untitled";
      const content = input.content ?? "";
      const metadata = {
        tags: (input.tags ?? []).map((tag) => tag.name),
        pinned: input.isPinned ?? false,
        starred: input.isStarred ?? false,
        created: input.createdAt ?? now,
        updated: now,
      };
      const text = newNoteText(metadata, content);
      const folder = input.directory ?? "";
      const taken = notesRef.current.map((note) => note.path);
      const written = await writeNewNoteFile(
        root,
        path,
        text,
        retry
          ? (existing) => {
              taken.push(existing);
              return uniqueNotePath(folder, title, taken);
            }
          : undefined,
      );
      knownTexts.current.set(written.path, text);
      noteJournal.record(rootKey(root), { kind: "note", from: null, to: written.path });
      return noteFromFile(written.path, text, written.revision, new TagResolver(tagsRef.current));
    },
    [tagsRef, noteJournal],
  );

  const addNoteNow = useCallback(
    async (input: NoteInput): Promise<Note> => {
      const root = requireRoot();
      const title = input.title?.trim() || "Untitled";
      const path = uniqueNotePath(
        input.directory ?? "",
        title,
        notesRef.current.map((note) => note.path),
      );
      const unavailable = () =>
        new Error(`${input.expectedPath} is no longer available. Review the proposed note again.`);
      if (input.expectedPath !== undefined && input.expectedPath !== path) throw unavailable();
      let note: Note;
      try {
        note = await createNote(root, input, path, input.expectedPath === undefined);
      } catch (error) {
        if (input.expectedPath !== undefined && isNoteConflictError(error)) throw unavailable();
        throw error;
      }
      setNotes((current) => [...current, note]);
      return note;
    },
    [requireRoot, createNote, setNotes],
  );

  const addNotesNow = useCallback(
    async (inputs: NoteInput[], directory = "") => {
      const root = requireRoot();
      const titles = inputs.map((input) => input.title?.trim() || "Untitled");
      const paths = uniqueNotePaths(
        directory,
        titles,
        notesRef.current.map((note) => note.path),
      );
      const created: Note[] = [];
      const failures: { title: string; message: string }[] = [];
      for (let i = 0; i < inputs.length; i++) {
        try {
          const note = await createNote(root, { ...inputs[i], directory }, paths[i], true);
          created.push(note);
          // Later paths were chosen without this one's final name in mind.
          if (note.path !== paths[i]) {
            const taken = [...notesRef.current.map((n) => n.path), ...created.map((n) => n.path)];
            for (let j = i + 1; j < inputs.length; j++)
              paths[j] = uniqueNotePath(directory, titles[j], [...taken, ...paths.slice(i + 1, j)]);
          }
        } catch (error) {
          failures.push({ title: titles[i], message: errorText(error) });
        }
      }
      setNotes((current) => [...current, ...created]);
      return { created, failures };
    },
    [requireRoot, createNote, setNotes],
  );

  const updateNoteNow = useCallback(
    async (id: string, changes: NoteChanges, options: UpdateOptions = {}): Promise<Note | null> => {
      const root = requireRoot();
      // A note the editor still shows may have left the list with a rescan meanwhile (its file
      // removed outside): the write then meets the removal instead of finding nothing to save.
      const listed = findNote(id);
      const note = listed ?? options.restoring;
      if (!note) return null;
      // Its text holds U+FFFD for what could not be read: writing it would destroy the rest.
      if (note.lossy) throw new Error(lossyNoteText(note.path));
      // A title counts as changed only when its words changed: the blanks around a file's
      // name (" leading space.md") are part of the name, not an edit.
      const typedTitle = changes.title?.trim() ?? "";
      const titleChanged = typedTitle !== "" && typedTitle !== note.title.trim();
      const merged: Note = {
        ...note,
        title: titleChanged ? typedTitle : note.title,
        content: changes.content ?? note.content,
        tags: changes.tags ?? note.tags,
        isPinned: changes.isPinned ?? note.isPinned,
        isStarred: changes.isStarred ?? note.isStarred,
        createdAt: changes.createdAt ?? note.createdAt,
        updatedAt: new Date().toISOString(),
      };
      // A file that exists but cannot be read must not lose its front matter: fail instead.
      const read = await readNoteForRewrite(root, note.path);
      // Rewriting decoded text would put U+FFFD over every byte that was not UTF-8.
      if (read?.lossy) throw new Error(lossyRewriteText(note.path));
      const onDisk = read?.contents ?? null;
      if (onDisk === null && !options.force && !options.recreate) throw new NoteRemovedError(note.path);
      const current = onDisk ?? knownTexts.current.get(note.path) ?? "";
      const text = rewriteNoteText(current, noteMetadataOf(merged), merged.content);
      const currentFolder = parentLabel(note.path);
      const folder = changes.directory ?? currentFolder;
      const others = notesRef.current
        .filter((candidate) => candidate.id !== note.id)
        .map((candidate) => candidate.path);
      // Only a new title renames. A move keeps the file's own name, which may hold what a
      // title's file name never gets (a colon, a question mark, blanks at its ends).
      const ownName = note.path.split("/").pop() ?? note.path;
      const freePath = () =>
        titleChanged ? uniqueNotePath(folder, merged.title, others) : uniqueNamePath(folder, ownName, others);
      const target = !titleChanged && folder === currentFolder ? note.path : freePath();
      const outcome = await saveNoteAt(
        root,
        note.path,
        target,
        text,
        options.recreate ? "" : options.force ? null : (options.expectedRevision ?? note.revision),
        (existing) => {
          others.push(existing);
          return freePath();
        },
      );
      // The title a scan reads from the file name, so the editor, the list and the next load agree.
      const saved: Note = {
        ...merged,
        title: outcome.path === note.path ? merged.title : noteTitleFromPath(outcome.path),
        id: outcome.path,
        path: outcome.path,
        revision: outcome.revision,
      };
      knownTexts.current.delete(note.path);
      knownTexts.current.set(saved.path, text);
      noteJournal.record(rootKey(root), { kind: "note", from: note.path, to: saved.path });
      if (listed) replaceNote(listed.id, saved);
      else {
        setNotes((current) => [...current.filter((candidate) => candidate.id !== saved.id), saved]);
        if (activeRef.current?.id === note.id) setActiveNote(saved);
      }
      if (saved.path !== note.path) emitNotePathChanged(note.path, saved.path);
      return saved;
    },
    [requireRoot, noteJournal, findNote, replaceNote, setNotes, setActiveNote],
  );

  // Note writes take turns with each other and with folder actions (see NoteJournal).
  const addNote = useCallback(
    (input: NoteInput) => noteJournal.exclusive(() => addNoteNow(input)),
    [noteJournal, addNoteNow],
  );
  const addNotes = useCallback(
    (inputs: NoteInput[], directory?: string) => noteJournal.exclusive(() => addNotesNow(inputs, directory)),
    [noteJournal, addNotesNow],
  );
  const updateNote = useCallback(
    (id: string, changes: NoteChanges, options?: UpdateOptions) =>
      noteJournal.exclusive(() => updateNoteNow(id, changes, options)),
    [noteJournal, updateNoteNow],
  );

  const reloadNote = useCallback(
    async (id: string): Promise<Note | null> => {
      const root = requireRoot();
      // A note a rescan no longer lists is still read at its label (its id).
      const note = findNote(id) ?? { id, path: id };
      const read = await readNoteWithRevision(root, note.path);
      knownTexts.current.set(note.path, read.contents);
      const fresh = markedLossy(
        noteFromFile(note.path, read.contents, read.revision, new TagResolver(tagsRef.current)),
        read,
      );
      replaceNote(note.id, fresh);
      return fresh;
    },
    [requireRoot, findNote, replaceNote, tagsRef],
  );

  const noteRevisionOnDisk = useCallback(
    async (id: string): Promise<string | null | undefined> => {
      const root = requireRoot();
      // A note a rescan no longer lists is still looked for at its label (its id).
      const path = findNote(id)?.path ?? id;
      const revision = await readNoteRevision(root, path);
      const read = revision === null ? null : await readNoteForRewrite(root, path);
      if (read && !read.lossy) knownTexts.current.set(path, read.contents);
      return revision;
    },
    [requireRoot, findNote],
  );

  const forgetNote = useCallback(
    (id: string) => {
      // A rescan may have dropped the note from the list already; the page that shows it still has to close.
      knownTexts.current.delete(id);
      setNotes((current) => current.filter((candidate) => candidate.id !== id));
      if (activeRef.current?.id === id) setActiveNote(null);
      emitNoteDeleted(id);
    },
    [setNotes, setActiveNote],
  );

  const deleteNote = useCallback(
    (id: string): Promise<void> =>
      noteJournal.exclusive(async () => {
        const root = requireRoot();
        const note = findNote(id);
        if (!note) return;
        // Only the version the list shows: a newer one written elsewhere stays, and the delete fails.
        await deleteNoteFile(root, note.path, note.revision);
        noteJournal.record(rootKey(root), { kind: "note", from: note.path, to: null });
        setNotes((current) => current.filter((candidate) => candidate.id !== note.id));
        if (activeRef.current?.id === note.id) setActiveNote(null);
        emitNoteDeleted(note.path);
      }),
    [requireRoot, noteJournal, findNote, setNotes, setActiveNote],
  );

  const togglePin = useCallback(
    async (id: string): Promise<PinResult> => {
      const note = findNote(id);
      if (!note) return { ok: false, reason: "That note no longer exists." };
      if (!note.isPinned && notesRef.current.filter((candidate) => candidate.isPinned).length >= PIN_LIMIT) {
        return { ok: false, reason: `You can pin up to ${PIN_LIMIT} notes. Unpin one to make room.` };
      }
      try {
        await updateNote(note.id, { isPinned: !note.isPinned });
        return { ok: true };
      } catch (error) {
        return { ok: false, reason: messageOr(error, "Unable to update that note.") };
      }
    },
    [findNote, updateNote],
  );

  const toggleStar = useCallback(
    async (id: string): Promise<void> => {
      const note = findNote(id);
      if (!note) return;
      await updateNote(note.id, { isStarred: !note.isStarred });
    },
    [findNote, updateNote],
  );

  const addTag = useCallback((input: { name: string; color: string }): Tag => {
    const tag: Tag = { id: uuidv4(), name: input.name || "New Tag", color: input.color || NEW_TAG_COLOR };
    setTags((current) => [...current, tag]);
    return tag;
  }, []);

  const updateTag = useCallback((id: string, changes: Partial<Omit<Tag, "id">>) => {
    setTags((current) => current.map((tag) => (tag.id === id ? { ...tag, ...changes } : tag)));
  }, []);

  const deleteTag = useCallback(
    async (id: string): Promise<void> => {
      const existed = tagsRef.current.some((tag) => tag.id === id);
      setTags((current) => current.filter((tag) => tag.id !== id));
      if (!existed) return;
      const carriers = notesRef.current.filter((note) => note.tags.some((tag) => tag.id === id));
      for (const note of carriers) {
        try {
          await updateNote(note.id, { tags: note.tags.filter((tag) => tag.id !== id) });
        } catch (error) {
          console.error(`Failed to remove the tag from ${note.path}`, error);
        }
      }
    },
    [tagsRef, updateNote],
  );

  const addVisionBoard = useCallback(
    async (input: { name?: string; items?: BoardItem[] }): Promise<VisionBoard> => {
      const board: VisionBoard = {
        id: uuidv4(),
        name: input.name || "New Vision Board",
        items: input.items ?? [],
      };
      setVisionBoards((current) => [...current, board]);
      return board;
    },
    [],
  );

  const updateVisionBoard = useCallback((id: string, changes: Partial<Omit<VisionBoard, "id">>) => {
    setVisionBoards((current) =>
      current.map((board) => (board.id === id ? { ...board, ...changes } : board)),
    );
  }, []);

  const deleteVisionBoard = useCallback((id: string) => {
    setVisionBoards((current) => current.filter((board) => board.id !== id));
  }, []);

  const runMigration = useCallback(async (): Promise<MigrationResult | null> => {
    const root = rootRef.current;
    const currentScan = scanRef.current;
    const pending = pendingRef.current;
    if (!root || !currentScan || !pending) return null;
    const result = await runLegacyImport(
      root,
      pending,
      currentScan.files.map((file) => file.path),
    );
    if (result.failures.length > 0) {
      setNotesError(
        `${plural(result.failures.length, "note")} could not be imported. Nothing was removed from the old storage.`,
      );
    }
    setPendingMigration(null);
    if (result.written.length > 0) void refresh();
    return result;
  }, [rootRef, scanRef, pendingRef, refresh]);

  const dismissMigration = useCallback(() => setPendingMigration(null), []);
  const dismissNotesWarning = useCallback(() => setNotesWarning(null), []);

  const getCurrentBundle = useCallback(
    () => ({ notes: notesRef.current, tags: tagsRef.current, visionBoards: boardsRef.current }),
    [tagsRef, boardsRef],
  );

  const persistBundle = useCallback(
    async (bundle?: NotesBundle): Promise<void> => {
      if (!rootRef.current) return;
      await saveNotesBundle(bundle ?? { tags: tagsRef.current, visionBoards: boardsRef.current });
    },
    [rootRef, saveNotesBundle, tagsRef, boardsRef],
  );

  const value = useMemo<NotesContextValue>(
    () => ({
      notes,
      tags,
      visionBoards,
      activeNote,
      notesStatus,
      notesError,
      noteFailures,
      notesWarning,
      dismissNotesWarning,
      notesLoadProgress,
      reloadNotes,
      pendingMigration,
      runMigration,
      dismissMigration,
      addNote,
      addNotes,
      updateNote,
      moveNote: (id, directory) => updateNote(id, { directory }),
      reloadNote,
      noteRevisionOnDisk,
      forgetNote,
      deleteNote,
      togglePin,
      toggleStar,
      addTag,
      updateTag,
      deleteTag,
      addVisionBoard,
      updateVisionBoard,
      deleteVisionBoard,
      setActiveNote,
      getCurrentBundle,
      persistBundle,
    }),
    [
      notes,
      tags,
      visionBoards,
      activeNote,
      notesStatus,
      notesError,
      noteFailures,
      notesWarning,
      dismissNotesWarning,
      notesLoadProgress,
      reloadNotes,
      pendingMigration,
      runMigration,
      dismissMigration,
      addNote,
      addNotes,
      updateNote,
      reloadNote,
      noteRevisionOnDisk,
      forgetNote,
      deleteNote,
      togglePin,
      toggleStar,
      addTag,
      updateTag,
      deleteTag,
      addVisionBoard,
      updateVisionBoard,
      deleteVisionBoard,
      setActiveNote,
      getCurrentBundle,
      persistBundle,
    ],
  );

  return <NotesContext.Provider value={value}>{children}</NotesContext.Provider>;
}
