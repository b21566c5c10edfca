/**
 * The page's storage layer.
 *
 * Providers, outermost first (the app puts them in this order):
 *   <FileSystemProvider>   which folder the page works in, and the page's own files
 *     <WorkspaceProvider>  the scanned folder tree, open folders, folder actions
 *       <NotesProvider>    notes, tags and vision boards
 *
 * useFileSystem(): `status` ("uninitialized" until the first restore ends; then
 *   "ready", "no-directory", "needs-permission", "error", or "unsupported"),
 *   `rootHandle`, `lastError`, `blockedFiles` (page files that exist but cannot
 *   be read: their saves are refused until they load; show `reason`),
 *   `selectDirectory()`, `reconnectToPersisted()`, `forgetDirectory()`, and the
 *   page files: `loadTodos`/`saveTodos`, `loadNotesBundle`/`saveNotesBundle`,
 *   `loadAiConversations(reader)`/`saveAiConversations`, `saveGeneratedImage`.
 *
 * useWorkspace(): `scan`, `scanStatus`, `lastError`, `refresh()`,
 *   `expandedDirectories`, `toggleDirectory`, `setDirectoryExpanded`,
 *   `revealPath`, `canManageDirectories`, and the folder actions
 *   `createDirectory`, `renameEntry`, `moveEntry`, `deleteEntry` (reject with
 *   the native text) and `previewDeletion` (null when unavailable).
 *
 * useNotes(): `notes`, `tags`, `visionBoards`, `activeNote`, `notesStatus`
 *   ("no-workspace" | "loading" | "ready" | "error"), `notesError`,
 *   `noteFailures`, `notesWarning`; `addNote`, `addNotes`, `updateNote(id,
 *   changes, { force })` (rejects with NoteConflictError when the file changed
 *   on disk), `moveNote`, `reloadNote`, `deleteNote`, `togglePin` ({ ok } or
 *   { ok: false, reason }), `toggleStar`; tags and boards; the older-notes
 *   import (`pendingMigration`, `runMigration`, `dismissMigration`).
 *   Window events: NOTE_PATH_CHANGED ({ from, to }) and NOTE_DELETED ({ path }).
 *
 * Imports: the picked files' inputs and the `ImportToast` texts; the dialogs that
 *   use them live in components/storage.
 *
 * Pure note-file functions: parseFrontMatter, serializeFrontMatter,
 *   writeNoteMetadata, newNoteText, noteFromFile, noteTitleFromPath,
 *   noteFileName, uniqueNotePath(s), formatYamlScalar.
 */
export * from "./types";
export * from "./noteTypes";
export {
  NoteConflictError,
  NoteRemovedError,
  isNoteConflictError,
  isNoteRemovedError,
  errorText,
  messageOr,
} from "./errors";
export {
  directoryStore,
  isStorageSupported,
  hasBrowserFolderSupport,
  isDesktopEnvironment,
  type DirectoryStore,
} from "./directoryStore";
export {
  readNoteWithRevision,
  readNoteRevision,
  writeNoteFile,
  saveNoteAt,
  deleteNoteFile,
} from "./noteFiles";
export { FileSystemProvider, useFileSystem, type FileSystemContextValue } from "./FileSystemProvider";
export {
  WorkspaceProvider,
  TRUNCATED_TEXT,
  useWorkspace,
  type WorkspaceContextValue,
  type ScanStatus,
} from "./WorkspaceProvider";
export {
  NotesProvider,
  useNotes,
  PIN_LIMIT,
  type NotesContextValue,
  type NotesStatus,
  type NoteInput,
  type NoteChanges,
  type UpdateOptions,
  type PinResult,
} from "./NotesProvider";
export { onBeforeRootChange, settleBeforeRootChange, UNWRITTEN_EDITS } from "./beforeRootChange";
export {
  discardOpenEditors,
  holdOpenEditors,
  keepOpenEditorsBeforeQuit,
  registerOpenEditor,
  settleOpenEditors,
  UNSAVED_NOTE_KEPT,
  type OpenEditor,
  type QuitOutcome,
} from "./openEditors";
export {
  draftBase,
  draftKeeper,
  dropUnsavedDraft,
  flushUnsavedDraft,
  keepUnsavedDraft,
  readUnsavedDraft,
  unsavedDraftFor,
  UNSAVED_DRAFT_KEY,
  type UnsavedDraft,
} from "./unsavedDraft";
export { keptAtQuitNotice, rememberKeptAtQuit, KEPT_AT_QUIT_KEY } from "./keptAtQuit";
export { flatLabel, keepOverriddenVersion, keptNameStem, KEPT_PER_NOTE } from "./keptVersions";
export {
  NOTE_PATH_CHANGED,
  NOTE_DELETED,
  type NotePathChangedDetail,
  type NoteDeletedDetail,
} from "./noteEvents";
export {
  scanWorkspace,
  foldersInTreeOrder,
  type WorkspaceScan,
  type ScanNode,
  type ScannedFile,
} from "./scan";
export type { NoteFailure } from "./loadNotes";
export {
  notesLoadText,
  useNotesLoadCount,
  type NotesLoadCount,
  type NotesLoadProgress,
} from "./loadProgress";
export {
  FILES,
  pruneConversations,
  type BlockedFile,
  type BlockGroup,
  type ConflictCopy,
  type DataFileStore,
  type ConversationEnvelope,
  type ConversationMap,
  type StoredConversation,
  type ImageSaveOptions,
  type NotesBundle,
  type WorkspaceViewState,
} from "./sidecarFiles";
export type { PendingMigration, MigrationResult, LegacySource } from "./legacyImport";
export {
  pickImportFiles,
  importInputs,
  importWriteFailedToast,
  migrationFailedToast,
  migrationToast,
  nothingReadableToast,
  pickedImportToast,
  pickFailedToast,
  type ImportSelection,
  type ImportToast,
} from "./importFiles";
export { SOURCE_LABELS } from "./legacyImport";
export * from "./format/frontMatter";
export {
  formatYamlScalar,
  formatTagList,
  readTags,
  readScalar,
  readBoolean,
  readDate,
} from "./format/yamlValues";
export {
  newNoteText,
  noteFromFile,
  noteTitleFromPath,
  rewriteNoteText,
  writeNoteMetadata,
  readNoteMetadata,
  TagResolver,
  type NoteMetadata,
} from "./format/noteFile";
export { noteFileName, uniqueNotePath, uniqueNotePaths } from "./format/noteNames";
export { parentLabel, readableName } from "./paths";
export { movedLabel } from "./noteJournal";
export {
  CONVERSATION_ENVELOPE,
  isStoredMessage,
  TAG_LIST,
  TODO_LISTS,
  unreadableText,
  VISION_BOARDS,
} from "./dataRecords";
export { readRecords, type RecordKind, type Tally } from "./recordShapes";
