/* eslint-disable react-hooks/set-state-in-effect -- this provider mirrors storage that lives outside React: its effects reset and fill state when the root or scan changes. */
import { startTransition, useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { errorText, isNoteConflictError, messageOr, NoteRemovedError } from "./errors";
import { useFileSystem } from "./FileSystemProvider";
import {
  broughtInNoteText,
  newNoteText,
  noteFromFile,
  noteMetadataOf,
  noteTitleFromPath,
  rewriteNoteText,
  TagResolver,
} from "./format/noteFile";
import { uniqueNamePath, uniqueNotePath, uniqueNotePaths } from "./format/noteNames";
import { textAtRevision, type KnownText } from "./knownTexts";
import { createNotesLoadProgress } from "./loadProgress";
import {
  loadFailureText,
  loadWorkspaceNotes,
  markedLossy,
  readBodies,
  readNotes,
  type NoteFailure,
} from "./loadNotes";
import { bodyOfText, withBodies, withoutBodyPending, type ReadOutcome } from "./noteIndex";
import { bodyPendingText, loadBodiesBehind, type BodyLoad } from "./noteBodies";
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
import { lossyNoteText, lossyRewriteText, type Note, type Tag } from "./noteTypes";
import { parentLabel } from "./paths";
import { rootKey, type StorageRoot } from "./types";
import { useLatest } from "./useLatest";
import { useWorkspace } from "./WorkspaceProvider";
import { onBeforeRootChange } from "./beforeRootChange";
import { firstOpen, settleWelcomeNotes, type FirstRun } from "./firstOpen";
import { detectLegacyNotes } from "./legacyImport";
import {
  NOTE_BODIES_LOADED_MARK,
  NOTES_LOADED_MARK,
  NotesContext,
  PIN_LIMIT,
  type NoteChanges,
  type NoteInput,
  type NotesContextValue,
  type NotesStatus,
  type PinResult,
  type UpdateOptions,
} from "./notesContext";
import { useLegacyImport } from "./useLegacyImport";
import { useNotesBundle } from "./useNotesBundle";

export {
  NOTES_LOADED_MARK,
  PIN_LIMIT,
  useNotes,
  type NoteChanges,
  type NoteInput,
  type NotesContextValue,
  type NotesStatus,
  type PinResult,
  type UpdateOptions,
} from "./notesContext";

const NO_ROOT = "Choose a folder for your notes before saving.";
const NO_NOTES: Note[] = [];
const NO_FAILURES: NoteFailure[] = [];

export function NotesProvider({ children }: { children: ReactNode }) {
  const fileSystem = useFileSystem();
  const { status: storageStatus, rootHandle, sidecar } = fileSystem;
  const { scan, scanStatus, refresh, noteJournal } = useWorkspace();
  const ready = storageStatus === "ready" && rootHandle !== null;
  const readyRoot = ready ? rootHandle : null;
  const {
    tags,
    setTags,
    tagsRef,
    visionBoards,
    boardsRef,
    bundleRoot,
    retryBundle,
    addTag,
    updateTag,
    addVisionBoard,
    updateVisionBoard,
    deleteVisionBoard,
    persistBundle,
  } = useNotesBundle(readyRoot);

  const [notes, setNotesState] = useState<Note[]>([]);
  // The same note objects while only bodies arrive behind the list, so the list is not
  // drawn again for text it does not show.
  const [listedNotes, setListedNotes] = useState<Note[]>([]);
  const [activeNote, setActiveNoteState] = useState<Note | null>(null);
  const [notesStatus, setNotesStatus] = useState<NotesStatus>("no-workspace");
  const [notesError, setNotesError] = useState<string | null>(null);
  const [noteFailures, setNoteFailures] = useState<NoteFailure[]>([]);
  const [notesWarning, setNotesWarning] = useState<string | null>(null);

  const [notesLoadProgress] = useState(createNotesLoadProgress);
  const notesRef = useRef<Note[]>([]);
  // The last text read from or written to the files of notes the page acted on, with the
  // revision it had: a save against that revision rewrites it without reading the file again,
  // and a note removed outside can be written again with every front-matter key it had.
  const knownTexts = useRef(new Map<string, KnownText>());
  const activeRef = useRef<Note | null>(null);
  // Old id → current id of notes whose folder the page renamed or moved: a save already on its
  // way with the old id still reaches the note at its new place.
  const movedIds = useRef(new Map<string, string>());
  const firstRun = useRef<FirstRun | null>(null);
  // The look for older notes of a folder, started before its first scan was in.
  const olderNotes = useRef<{ key: string; found: ReturnType<typeof detectLegacyNotes> } | null>(null);
  // The shared lists' refresh for the load to come, started while the folder was scanned.
  const sharedRefresh = useRef<{ root: StorageRoot; done: Promise<void> } | null>(null);
  // The bodies of the current load, read behind the listed index.
  const bodiesDone = useRef<Promise<void>>(Promise.resolve());
  const rootRef = useLatest(readyRoot);
  const scanRef = useLatest(scan);
  const { pendingMigration, setPendingMigration, runMigration, dismissMigration } = useLegacyImport({
    rootRef,
    scanRef,
    refresh,
    onFailure: setNotesError,
  });

  const setNotes = useCallback(
    (update: (current: Note[]) => Note[], listingKept = false, inBackground = false) => {
      notesRef.current = update(notesRef.current);
      const next = notesRef.current;
      if (!listingKept) setListedNotes(next);
      // Texts filling in behind a list that stays as it is, that nobody is waiting for: what
      // shows them is drawn in pieces between the page's other work, so a large list never
      // holds typing or scrolling for its whole redraw. The store (`notesRef`) has them at once.
      if (listingKept && inBackground) startTransition(() => setNotesState(next));
      else setNotesState(next);
    },
    [],
  );

  // A row of the list may hold the note as it was listed, before its body arrived: the store's
  // own version of that note is the one opened.
  const setActiveNote = useCallback((note: Note | null) => {
    const current = note && (notesRef.current.find((candidate) => candidate.id === note.id) ?? note);
    activeRef.current = current;
    setActiveNoteState(current);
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

  // Tags the files name that the list does not know yet join it (names match without case).
  const addFoundTags = useCallback(
    (found: readonly Tag[]) =>
      setTags((current) => {
        const names = new Set(current.map((tag) => tag.name.toLowerCase()));
        const added = found.filter((tag) => !names.has(tag.name.toLowerCase()));
        return added.length > 0 ? [...current, ...added] : current;
      }),
    [setTags],
  );

  // Bodies read behind the list fill in the notes still waiting for them; a read that failed
  // takes its note off the list, as a full read would have left it out.
  // Bodies read behind the list are drawn `inBackground`, unless one is the open note's: the
  // editor shows the list's copy of it, which must not wait behind the rest.
  const takeBodies = useCallback(
    (reads: readonly ReadOutcome[], resolver: TagResolver, inBackground = false) => {
      const applied = withBodies(notesRef.current, reads, resolver);
      if (!applied.changed) return;
      const open = activeRef.current;
      const opened = open?.bodyPending === true && reads.some((read) => read.path === open.path);
      setNotes(() => applied.notes, !applied.listingChanged, inBackground && !opened);
      if (open?.bodyPending) setActiveNote(applied.notes.find((note) => note.id === open.id) ?? null);
      if (applied.failures.length > 0)
        setNoteFailures((current) => {
          const next = [...current, ...applied.failures];
          setNotesError(loadFailureText(next));
          return next;
        });
      if (resolver.created.length > 0) addFoundTags(resolver.created.splice(0));
    },
    [setNotes, setActiveNote, addFoundTags],
  );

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
  // The root the notes in state belong to. Between the render that brings a new root and the
  // effect that empties the store for it, the old folder's notes are never shown as the new one's.
  const [shownRoot, setShownRoot] = useState<StorageRoot | null>(null);
  const current = shownRoot === readyRoot;
  // The welcome notes of the folder being left are done before the next folder is approved.
  useEffect(() => onBeforeRootChange(settleWelcomeNotes), []);

  useEffect(() => {
    // Nothing of the previous folder stays listed or editable once the root changed.
    if (notesRoot.current !== readyRoot) {
      notesRoot.current = readyRoot;
      movedIds.current.clear();
      setNotes(() => []);
      setNoteFailures([]);
      setActiveNote(null);
      setShownRoot(readyRoot);
    }
    if (!readyRoot) {
      firstRun.current = null;
      olderNotes.current = null;
      // Resets follow the storage and scan state, which live outside this provider.
      setNotes(() => []);
      setNoteFailures([]);
      setNotesStatus("no-workspace");
      return;
    }
    if (scanStatus !== "ready" || !scan) {
      setNotesStatus(scanStatus === "error" ? "error" : "loading");
      if (scanStatus !== "scanning") {
        // A refresh made for a scan that failed is not the next load's.
        sharedRefresh.current = null;
        return;
      }
      // The look for older notes and the shared lists need nothing of the scan, so they are
      // read while the folder is scanned.
      const key = rootKey(readyRoot);
      if (firstRun.current?.key !== key && olderNotes.current?.key !== key) {
        const found = detectLegacyNotes(readyRoot);
        found.catch(() => undefined);
        olderNotes.current = { key, found };
      }
      // The shared lists can be merged once this folder's own lists are loaded.
      if (bundleRoot === readyRoot && sharedRefresh.current?.root !== readyRoot) {
        const done = sidecar.refreshSharedFiles(readyRoot);
        done.catch(() => undefined);
        sharedRefresh.current = { root: readyRoot, done };
      }
      return;
    }
    // Tag names in the files resolve against this folder's own tag list, so it loads first.
    if (bundleRoot !== readyRoot) {
      setNotesStatus("loading");
      return;
    }
    let stale = false;
    let bodies: BodyLoad | null = null;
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
          const early = olderNotes.current?.key === key ? olderNotes.current.found : undefined;
          olderNotes.current = null;
          first = { key, run: firstOpen(readyRoot, scan.files.length === 0, early), applied: false };
          firstRun.current = first;
          const started = first;
          started.run.catch(() => {
            if (firstRun.current === started) firstRun.current = null;
          });
        }
        // Another device may have added tags with the notes that carry them: its list is merged in
        // before the notes are made, so a name it knows resolves to its tag rather than to a
        // second one. It was mostly read while the folder was scanned; if not, it is read now,
        // beside the first open's look for older notes.
        const earlyShared = sharedRefresh.current;
        sharedRefresh.current = null;
        const shared =
          earlyShared?.root === readyRoot ? earlyShared.done : sidecar.refreshSharedFiles(readyRoot);
        shared.catch(() => undefined);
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
        await shared;
        if (stale) return;
        // Bodies the page already holds for the same revision are not read again.
        const held = new Map(notesRef.current.map((note) => [note.path, note]));
        const loaded = await loadWorkspaceNotes(
          readyRoot,
          scan,
          tagsRef.current,
          (done, total) => {
            if (!stale) notesLoadProgress.report({ done, total });
          },
          held,
        );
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
        if (loaded.discoveredTags.length > 0) addFoundTags(loaded.discoveredTags.splice(0));
        if (loaded.pending.length > 0) {
          // The list is up: the bodies follow in small batches, with the count on screen.
          bodies = loadBodiesBehind(
            loaded.pending,
            (paths) => readBodies(readyRoot, paths),
            (reads) => {
              if (!stale) takeBodies(reads, loaded.tags, true);
            },
            (done, total) => {
              if (!stale) notesLoadProgress.report({ done, total });
            },
          );
          const started = bodies;
          bodiesDone.current = started.done.then(() => {
            if (stale) return;
            notesLoadProgress.report(null);
            performance.mark?.(NOTE_BODIES_LOADED_MARK, { detail: { count: loaded.pending.length } });
          });
        } else {
          bodiesDone.current = Promise.resolve();
          performance.mark?.(NOTE_BODIES_LOADED_MARK, { detail: { count: 0 } });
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
      bodies?.stop();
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
    setPendingMigration,
    notesLoadProgress,
    noteJournal,
    sidecar,
    takeBodies,
    addFoundTags,
  ]);

  const reloadNotes = useCallback(() => {
    if (fileSystem.blockedFiles.some((block) => block.group === "notes-bundle")) retryBundle();
    void refresh();
  }, [fileSystem.blockedFiles, refresh, retryBundle]);

  // A note listed before its body arrived is read at once when something needs its text.
  const ensureNoteBody = useCallback(
    async (id: string): Promise<Note | null> => {
      const note = findNote(id);
      if (note?.bodyPending)
        takeBodies(await readNotes(requireRoot(), [note.path]), new TagResolver(tagsRef.current));
      // Someone waits for this text: a body that arrived behind the list meanwhile, and is
      // not drawn yet, is drawn now.
      if (note) setNotesState(notesRef.current);
      return findNote(id) ?? null;
    },
    [findNote, takeBodies, requireRoot, tagsRef],
  );

  const notesWithBodies = useCallback(async (): Promise<Note[]> => {
    await bodiesDone.current;
    const waiting = notesRef.current.filter((note) => note.bodyPending).map((note) => note.path);
    if (waiting.length > 0)
      takeBodies(await readNotes(requireRoot(), waiting), new TagResolver(tagsRef.current));
    return notesRef.current;
  }, [takeBodies, requireRoot, tagsRef]);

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
      const text =
        input.fileText !== undefined
          ? broughtInNoteText(input.fileText, now)
          : newNoteText(metadata, content);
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
      knownTexts.current.set(written.path, { text, revision: written.revision });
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
      // A note listed before its body was read keeps the body on disk; new text for it can only
      // come from an editor that showed the body, so none is taken before it arrived.
      if (note.bodyPending && changes.content !== undefined) throw new Error(bodyPendingText(note.path));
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
      const expectedRevision = options.recreate
        ? ""
        : options.force
          ? null
          : (options.expectedRevision ?? note.revision);
      // A file that exists but cannot be read must not lose its front matter: fail instead.
      const read =
        textAtRevision(knownTexts.current.get(note.path), expectedRevision, note) ??
        (await readNoteForRewrite(root, note.path));
      // Rewriting decoded text would put U+FFFD over every byte that was not UTF-8.
      if (read?.lossy) throw new Error(lossyRewriteText(note.path));
      const onDisk = read?.contents ?? null;
      if (onDisk === null && (note.bodyPending || (!options.force && !options.recreate)))
        throw new NoteRemovedError(note.path);
      // The body of a note still waiting for it is the one on disk, written back as it is.
      if (note.bodyPending) merged.content = bodyOfText(onDisk ?? "");
      const current = onDisk ?? knownTexts.current.get(note.path)?.text ?? "";
      const text = rewriteNoteText(current, noteMetadataOf(merged), merged.content);
      const currentFolder = parentLabel(note.path);
      const folder = changes.directory ?? currentFolder;
      // The other notes' labels are only needed to find a free one, which a plain save never does.
      let others: string[] | null = null;
      const takenLabels = () =>
        (others ??= notesRef.current
          .filter((candidate) => candidate.id !== note.id)
          .map((candidate) => candidate.path));
      // Only a new title renames. A move keeps the file's own name, which may hold what a
      // title's file name never gets (a colon, a question mark, blanks at its ends).
      const ownName = note.path.split("/").pop() ?? note.path;
      const freePath = () =>
        titleChanged
          ? uniqueNotePath(folder, merged.title, takenLabels())
          : uniqueNamePath(folder, ownName, takenLabels());
      const target = !titleChanged && folder === currentFolder ? note.path : freePath();
      const outcome = await saveNoteAt(root, note.path, target, text, expectedRevision, (existing) => {
        takenLabels().push(existing);
        return freePath();
      });
      // The title a scan reads from the file name, so the editor, the list and the next load agree.
      const saved: Note = {
        ...withoutBodyPending(merged),
        title: outcome.path === note.path ? merged.title : noteTitleFromPath(outcome.path),
        id: outcome.path,
        path: outcome.path,
        revision: outcome.revision,
      };
      knownTexts.current.delete(note.path);
      knownTexts.current.set(saved.path, { text, revision: outcome.revision });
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
      knownTexts.current.set(note.path, { text: read.contents, revision: read.revision });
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
      if (read && !read.lossy) knownTexts.current.set(path, { text: read.contents, revision: read.revision });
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
    [tagsRef, setTags, updateNote],
  );

  const dismissNotesWarning = useCallback(() => setNotesWarning(null), []);

  const getCurrentBundle = useCallback(
    () => ({ notes: notesRef.current, tags: tagsRef.current, visionBoards: boardsRef.current }),
    [tagsRef, boardsRef],
  );

  const value = useMemo<NotesContextValue>(
    () => ({
      notes: current ? notes : NO_NOTES,
      listedNotes: current ? listedNotes : NO_NOTES,
      tags,
      visionBoards,
      activeNote: current ? activeNote : null,
      notesStatus,
      notesError,
      noteFailures: current ? noteFailures : NO_FAILURES,
      notesWarning,
      dismissNotesWarning,
      notesLoadProgress,
      reloadNotes,
      ensureNoteBody,
      notesWithBodies,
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
      current,
      notes,
      listedNotes,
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
      ensureNoteBody,
      notesWithBodies,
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
