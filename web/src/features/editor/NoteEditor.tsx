import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { ChevronDown, FilePlus, Pin, PinOff, Save, Star, StarOff } from "lucide-react";
import { LivePreview, preparePreview } from "@/components/markdown";
import { Button } from "@/components/ui/button";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuTrigger,
} from "@/components/ui/dropdown-menu";
import { Input } from "@/components/ui/input";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import { toast } from "@/components/ui/use-toast";
import { useEditorSettings } from "@/lib/editor-settings";
import { usePublishWorkspaceFocus, type FocusTarget } from "@/lib/focus";
import {
  lossyNoteText,
  messageOr,
  PIN_LIMIT,
  readableName,
  rootKey,
  unsavedDraftFor,
  useFileSystem,
  useNotes,
  type Note,
  type Tag,
} from "@/lib/storage";
import { cn } from "@/lib/utils";
import { ConflictDialog } from "./ConflictDialog";
import { EditorTextArea } from "./EditorTextArea";
import { FindReplaceBar, type EditorMode, type FindHighlight } from "./FindReplaceBar";
import { FormattingToolbar } from "./FormattingToolbar";
import { RemovedNoteDialog } from "./RemovedNoteDialog";
import { SaveCopyDialog } from "./SaveCopyDialog";
import { SaveStatusIndicator } from "./SaveStatusIndicator";
import type { SaveSnapshot } from "./save/noteSaveController";
import { useNoteSaveController } from "./save/useNoteSaveController";
import { TagSelector } from "./TagSelector";
import { useLatest } from "./useLatest";

const parentFolder = (path: string) => (path.includes("/") ? path.slice(0, path.lastIndexOf("/")) : "");

export const SAVE_ACTIVE_NOTE_EVENT = "plumea:save-active-note";
export const SAVE_NOTE_AS_EVENT = "plumea:save-note-as";

export interface NoteEditorProps {
  note?: Note;
  isNew?: boolean;
  directory?: string;
  onSave?: (note: Note) => void;
  onCreateNote: () => void;
  onDirtyChange?: (isDirty: boolean) => void;
  /**
   * Whether closing the editor now would lose edits: dirty, and not about to be written by
   * autosave on the way out (autosave off, a conflict, a removal or a failed save).
   */
  onUnwrittenChange?: (unwritten: boolean) => void;
  /** The host's list no longer has the note (a rescan did not find its file): the editor looks. */
  missingFromList?: boolean;
}

const CLOSED_FIND: FindHighlight = { isOpen: false, matches: [], currentIndex: -1 };
const MODES: [EditorMode, string][] = [
  ["edit", "Edit"],
  ["split", "Split"],
  ["preview", "Preview"],
];

const folderOf = (path: string) => (path.includes("/") ? path.slice(0, path.lastIndexOf("/")) : "");
const pinLimitText = `You can pin up to ${PIN_LIMIT} notes. Unpin one to make room.`;

function HeaderButton({
  label,
  pressed,
  disabled,
  onClick,
  children,
}: {
  label: string;
  pressed: boolean;
  disabled: boolean;
  onClick: () => void;
  children: React.ReactNode;
}) {
  return (
    <Tooltip>
      <TooltipTrigger asChild>
        <Button
          variant="ghost"
          size="icon"
          aria-label={label}
          aria-pressed={pressed}
          disabled={disabled}
          onClick={onClick}
        >
          {children}
        </Button>
      </TooltipTrigger>
      <TooltipContent>{label}</TooltipContent>
    </Tooltip>
  );
}

/** Edits one note whose body is at hand, or a new one that its first save creates in `directory`. */
export function LoadedNoteEditor({
  note,
  isNew = false,
  directory = "",
  onSave,
  onCreateNote,
  onDirtyChange,
  onUnwrittenChange,
  missingFromList = false,
}: NoteEditorProps) {
  const store = useNotes();
  const { rootHandle } = useFileSystem();
  const { settings } = useEditorSettings();
  // Unsaved text the page kept when it was reloaded (or quit) with this note open.
  const [restored] = useState(() => {
    if (!rootHandle || (!isNew && (!note || note.lossy))) return null;
    const draft = unsavedDraftFor(rootKey(rootHandle), isNew ? null : (note?.path ?? null));
    return draft && (!isNew || draft.directory === directory) ? draft : null;
  });
  const [title, setTitle] = useState(restored?.title ?? note?.title ?? "");
  const [content, setContent] = useState(restored?.content ?? note?.content ?? "");
  const [tags, setTags] = useState<Tag[]>(restored?.tags ?? note?.tags ?? []);
  const [isPinned, setIsPinned] = useState(note?.isPinned ?? false);
  const [isStarred, setIsStarred] = useState(note?.isStarred ?? false);
  const [mode, setMode] = useState<EditorMode>("edit");
  const [highlight, setHighlight] = useState<FindHighlight>(CLOSED_FIND);
  const [copying, setCopying] = useState(false);
  const [copyOpen, setCopyOpen] = useState(false);
  const textareaRef = useRef<HTMLTextAreaElement>(null);
  const titleRef = useRef<HTMLInputElement>(null);
  const existing = isNew ? undefined : note;
  // A note whose bytes were not UTF-8 is shown, never edited: its text is not the file's.
  const readOnly = existing?.lossy === true;

  const snapshot = useMemo<SaveSnapshot>(
    () => ({ title, content, tags, isPinned, isStarred }),
    [title, content, tags, isPinned, isStarred],
  );

  const save = useNoteSaveController({
    note: existing,
    isNew,
    directory,
    autoSave: settings.autoSave,
    missingFromList,
    snapshot,
    restored,
    onSave,
    replaceWithDiskNote: (disk) => {
      setTitle(disk.title);
      setContent(disk.content);
      setTags(disk.tags);
      setIsPinned(disk.isPinned);
      setIsStarred(disk.isStarred);
    },
    adoptExternalIdentity: (renamed) => setTitle(renamed.title),
    adoptExternalMarks: (marked) => {
      setIsPinned(marked.isPinned);
      setIsStarred(marked.isStarred);
    },
  });
  const { controller } = save;
  // Dirty by the open-note model: against the text last known on disk, not the host's copy.
  const isDirty = save.isDirty;
  const saving = save.isSaving || copying;

  const editText = useCallback(
    (text: string) => {
      if (readOnly) return;
      controller.resumeAfterEdit();
      setContent(text);
    },
    [controller, readOnly],
  );
  const editTitle = (text: string) => {
    if (readOnly) return;
    controller.resumeAfterEdit();
    setTitle(text);
  };
  const editTags = (next: Tag[]) => {
    if (readOnly) return;
    controller.resumeAfterEdit();
    setTags(next);
  };
  const replaceText = useCallback(
    (text: string) => {
      if (!readOnly) setContent(text);
    },
    [readOnly],
  );

  // What the assistant sees as the open note; an applied edit comes back through `setContent`.
  const focusTarget = useMemo<FocusTarget>(
    () => ({
      kind: "note",
      path: existing?.path ?? null,
      title,
      content,
      isDirty,
      isNew,
      directory: existing ? parentFolder(existing.path) : directory,
    }),
    [existing, title, content, isDirty, isNew, directory],
  );
  usePublishWorkspaceFocus(focusTarget, replaceText);

  // Dirtiness for the host; clean when the editor goes away.
  useEffect(() => {
    onDirtyChange?.(isDirty);
  }, [isDirty, onDirtyChange]);
  const dirtyReporter = useLatest(onDirtyChange);
  useEffect(() => () => dirtyReporter.current?.(false), [dirtyReporter]);
  const writtenOnLeaving = settings.autoSave && (save.status === "unsaved" || save.status === "saving");
  const unwritten = isDirty && !writtenOnLeaving;
  useEffect(() => {
    onUnwrittenChange?.(unwritten);
  }, [unwritten, onUnwrittenChange]);
  const unwrittenReporter = useLatest(onUnwrittenChange);
  useEffect(() => () => unwrittenReporter.current?.(false), [unwrittenReporter]);

  // The page's leave prompt while there are unsaved edits.
  useEffect(() => {
    if (!isDirty) return;
    const onBeforeUnload = (event: BeforeUnloadEvent) => {
      event.preventDefault();
      event.returnValue = "";
    };
    window.addEventListener("beforeunload", onBeforeUnload);
    return () => window.removeEventListener("beforeunload", onBeforeUnload);
  }, [isDirty]);

  // The preview is likely to be asked for: ready it while the editor is idle.
  useEffect(() => preparePreview(), []);

  // A new note starts with the cursor in its title, however it was started.
  useEffect(() => {
    if (isNew) titleRef.current?.focus();
    // Only the editor's first render: its first save keeps the editor and must not move the cursor.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  useEffect(() => {
    const onSaveActive = () => void controller.saveNow();
    const onSaveAs = () => setCopyOpen(true);
    window.addEventListener(SAVE_ACTIVE_NOTE_EVENT, onSaveActive);
    window.addEventListener(SAVE_NOTE_AS_EVENT, onSaveAs);
    return () => {
      window.removeEventListener(SAVE_ACTIVE_NOTE_EVENT, onSaveActive);
      window.removeEventListener(SAVE_NOTE_AS_EVENT, onSaveAs);
    };
  }, [controller]);

  const togglePin = async () => {
    if (!(await controller.beginMetadataWrite())) return;
    const before = isPinned;
    try {
      if (existing) {
        const result = await store.togglePin(existing.id);
        // An absolute value: the store's answer may already have reached the editor as its note.
        if (result.ok) setIsPinned(!before);
        else toast({ title: "Could not pin", description: result.reason, variant: "destructive" });
      } else if (!before && store.notes.filter((n) => n.isPinned).length >= PIN_LIMIT) {
        toast({ title: "Pin limit reached", description: pinLimitText, variant: "destructive" });
      } else {
        setIsPinned(!before);
      }
    } finally {
      controller.endMetadataWrite();
    }
  };

  const toggleStar = async () => {
    if (!(await controller.beginMetadataWrite())) return;
    const before = isStarred;
    setIsStarred(!before);
    try {
      if (existing) await store.toggleStar(existing.id);
    } catch (error) {
      console.error("Failed to update the note", error);
      setIsStarred(before);
      toast({
        title: "Could not update the note",
        description: messageOr(error, "Unable to write the note file."),
        variant: "destructive",
      });
    } finally {
      controller.endMetadataWrite();
    }
  };

  const saveCopy = async (folder: string, copyTitle: string) => {
    if (!(await controller.beginDirectWrite())) return;
    const taken = { title, content, tags };
    setCopying(true);
    try {
      const copy = await store.addNote({
        title: copyTitle,
        content: taken.content,
        tags: taken.tags,
        directory: folder,
      });
      setCopyOpen(false);
      controller.adoptDirectTarget(copy);
      store.setActiveNote(copy);
      setTitle((current) => (current === taken.title ? copy.title : current));
      setIsPinned(copy.isPinned);
      setIsStarred(copy.isStarred);
      toast({ title: "Copy saved", description: `Written to ${readableName(copy.path)}.` });
      onSave?.(copy);
    } catch (error) {
      console.error("Failed to save a copy", error);
      toast({
        title: "Could not save a copy",
        description: messageOr(error, "Unable to write the new note."),
        variant: "destructive",
      });
    } finally {
      setCopying(false);
      controller.endDirectWrite();
    }
  };

  const showEditor = mode !== "preview";
  const showPreview = mode !== "edit";

  return (
    <div className="flex h-full min-h-0 flex-col" data-testid="note-editor">
      <div className="flex flex-wrap items-center gap-1.5 border-b border-border px-3 py-2">
        <HeaderButton
          label={isPinned ? "Unpin note" : "Pin note"}
          pressed={isPinned}
          disabled={saving || readOnly}
          onClick={() => void togglePin()}
        >
          {isPinned ? <PinOff aria-hidden /> : <Pin aria-hidden />}
        </HeaderButton>
        <HeaderButton
          label={isStarred ? "Unstar note" : "Star note"}
          pressed={isStarred}
          disabled={saving || readOnly}
          onClick={() => void toggleStar()}
        >
          {isStarred ? <StarOff aria-hidden /> : <Star aria-hidden />}
        </HeaderButton>
        <div role="group" aria-label="Editor mode" className="flex rounded-md border border-border p-0.5">
          {MODES.map(([value, label]) => (
            <button
              key={value}
              type="button"
              aria-pressed={mode === value}
              onClick={() => setMode(value)}
              className={cn(
                "rounded px-2.5 py-1 text-xs font-medium",
                mode === value
                  ? "bg-accent text-accent-foreground"
                  : "text-muted-foreground hover:bg-surface-hover",
              )}
            >
              {label}
            </button>
          ))}
        </div>
        <TagSelector tags={store.tags} chosen={tags} onChange={editTags} />
        <Button variant="outline" size="sm" onClick={onCreateNote}>
          <FilePlus aria-hidden /> New Note
        </Button>
        <div className="ml-auto flex items-center gap-2">
          <SaveStatusIndicator status={save.status} />
          <div className="flex">
            <Button
              size="sm"
              className="rounded-r-none"
              disabled={saving || readOnly}
              onClick={() => void controller.saveNow()}
            >
              <Save aria-hidden /> {saving ? "Saving..." : "Save"}
            </Button>
            <DropdownMenu>
              <DropdownMenuTrigger asChild>
                <Button
                  size="sm"
                  className="rounded-l-none border-l border-primary-foreground/20 px-2"
                  aria-label="More save options"
                  disabled={saving || isNew}
                >
                  <ChevronDown aria-hidden />
                </Button>
              </DropdownMenuTrigger>
              <DropdownMenuContent align="end">
                <DropdownMenuItem onSelect={() => setCopyOpen(true)}>Save as...</DropdownMenuItem>
              </DropdownMenuContent>
            </DropdownMenu>
          </div>
        </div>
      </div>
      <div className="px-4 pt-3 pb-2">
        <Input
          ref={titleRef}
          aria-label="Note title"
          placeholder="Note Title"
          value={title}
          readOnly={readOnly}
          onChange={(event) => editTitle(event.target.value)}
          className="h-10 rounded-sm border-0 bg-transparent px-1 text-xl font-semibold shadow-none focus-visible:ring-2 focus-visible:ring-ring"
        />
      </div>
      {readOnly && existing ? (
        <p role="status" className="mx-4 mb-2 rounded-md border border-border bg-muted px-3 py-2 text-sm">
          {lossyNoteText(existing.path)}
        </p>
      ) : null}
      <FindReplaceBar
        content={content}
        setContent={editText}
        textareaRef={textareaRef}
        mode={mode}
        onModeChange={setMode}
        onHighlightChange={setHighlight}
      />
      {/* The panes' box keeps one display in every mode: a change of display builds the boxes
          inside again, and the text field's box laid out anew costs its whole text's layout.
          Its one row is as tall as the box, not as its content, so the preview filling in
          never sizes the row, and the text field with it, again. */}
      <div
        data-editor-panes=""
        className={cn(
          "flex min-h-0 flex-1 flex-col md:grid md:grid-rows-1",
          mode === "split" ? "gap-3 overflow-auto p-3 md:grid-cols-2 md:overflow-hidden" : "md:grid-cols-1",
        )}
      >
        {showEditor ? (
          <div
            className={cn(
              "flex min-h-0 flex-col",
              mode === "split" ? "min-h-[40vh] rounded-md border border-border md:min-h-0" : "flex-1",
            )}
          >
            <FormattingToolbar textareaRef={textareaRef} onEdit={editText} />
            <div className="min-h-0 flex-1">
              <EditorTextArea
                textareaRef={textareaRef}
                value={content}
                onChange={editText}
                highlight={highlight}
                readOnly={readOnly}
              />
            </div>
          </div>
        ) : null}
        {showPreview ? (
          <div
            className={cn(
              "min-h-0 overflow-auto",
              mode === "split" ? "rounded-md border border-border p-4" : "flex-1 p-4",
            )}
          >
            <LivePreview content={content} />
          </div>
        ) : null}
      </div>
      <SaveCopyDialog
        open={copyOpen}
        initialTitle={title || "Untitled"}
        initialDirectory={existing ? folderOf(existing.path) : ""}
        isBusy={copying}
        onConfirm={(folder, copyTitle) => void saveCopy(folder, copyTitle)}
        onCancel={() => setCopyOpen(false)}
      />
      <ConflictDialog
        open={save.hasConflict}
        path={save.conflictPath}
        busy={save.isSaving}
        onCancel={() => controller.cancelConflict()}
        onUseTheirs={() => void controller.useTheirs()}
        onKeepMine={() => void controller.keepMine()}
      />
      <RemovedNoteDialog
        open={save.isRemoved}
        path={save.conflictPath}
        busy={save.isSaving}
        onKeep={() => void controller.keepRemovedNote()}
        onLetGo={() => controller.letRemovedNoteGo()}
      />
    </div>
  );
}
