import { useMemo } from "react";
import { useLocation, useNavigate } from "react-router";
import { toast } from "@/components/ui/use-toast";
import { runEditCommand, requestFindInNote } from "./edit-commands";
import { requestNoteSearch } from "./note-search-request";
import {
  settleOpenEditors,
  UNSAVED_NOTE_KEPT,
  useFileSystem,
  useNotes,
  type StorageRoot,
} from "@/lib/storage";
import { useTodo } from "@/lib/todos";
import type { UserCommand } from "./user-commands";

export const SAVE_ACTIVE_NOTE_EVENT = "plumea:save-active-note";
export const SAVE_NOTE_AS_EVENT = "plumea:save-note-as";

/** Where Save All says the data went: the chosen folder by name, or app storage. */
export function savedAllText(root: StorageRoot | null): string {
  const where =
    root && !(root.kind === "desktop" && root.source === "app-data")
      ? `the ${root.name} folder`
      : "Plumea app storage";
  return `Your notes and todos have been written to ${where}.`;
}

export interface AppCommands {
  file: UserCommand[][];
  edit: UserCommand[][];
  /** Commands with a page-wide shortcut but no menu item. */
  global: UserCommand[];
  all: UserCommand[];
}

interface Options {
  startImport: () => void;
  toggleAssistant: () => void;
}

/** Every user command of the layout, built once per render and shared by the menus and the key handler. */
export function useAppCommands({ startImport, toggleAssistant }: Options): AppCommands {
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const fileSystem = useFileSystem();
  const notes = useNotes();
  const { saveTodoLists } = useTodo();

  return useMemo(() => {
    const { status, rootHandle, selectDirectory, reconnectToPersisted, forgetDirectory, saveNotesBundle } =
      fileSystem;
    const canDisconnect =
      rootHandle?.kind === "browser" || (rootHandle?.kind === "desktop" && rootHandle.source === "workspace");

    const saveAll = async () => {
      if (status !== "ready") {
        toast({
          title: "Saved locally",
          description: "Data is stored locally because desktop storage is not ready yet.",
        });
        return;
      }
      try {
        const { tags, visionBoards } = notes.getCurrentBundle();
        await saveNotesBundle({ tags, visionBoards });
        // Through the to-do store, which never writes over a file whose lists it could not read.
        await saveTodoLists();
        // The open note's unsaved text too, autosave on or off; what cannot be written stays in it.
        if (!(await settleOpenEditors())) {
          toast({
            title: "Some changes were not saved",
            description: UNSAVED_NOTE_KEPT,
            variant: "destructive",
          });
          return;
        }
        toast({
          title: "All changes saved",
          description: savedAllText(rootHandle),
        });
      } catch (error) {
        console.error("Save all failed", error);
        toast({
          title: "Save failed",
          description: "Check directory permissions and try again.",
          variant: "destructive",
        });
      }
    };

    const command = (
      id: string,
      label: string,
      run: () => void,
      extra: Partial<UserCommand> = {},
    ): UserCommand => ({
      id,
      label,
      run,
      enabled: true,
      ...extra,
    });
    const dispatch = (name: string) => () => window.dispatchEvent(new Event(name));

    const file: UserCommand[][] = [
      [command("new-note", "New Note", () => navigate("/", { state: { createNote: true } }))],
      [
        command("choose-workspace", "Choose Workspace...", async () => {
          if (await selectDirectory()) {
            toast({
              title: "Workspace ready",
              description: "Plumea is reading and writing in your chosen folder.",
            });
          }
        }),
        command(
          "reconnect-storage",
          "Reconnect Storage",
          async () => {
            if (await reconnectToPersisted()) {
              toast({
                title: "Storage reconnected",
                description: "Plumea can write to your chosen folder again.",
              });
            }
          },
          { enabled: status === "needs-permission" },
        ),
        command(
          "disconnect-folder",
          "Disconnect Folder",
          async () => {
            if (await forgetDirectory())
              toast({ title: "Workspace disconnected", description: "Plumea switched back to app storage." });
          },
          { enabled: canDisconnect },
        ),
      ],
      [
        command("import-markdown", "Import Markdown...", startImport, {
          hint: "Ctrl+O",
          shortcut: { key: "o" },
        }),
        command("save-active-note", "Save Active Note", dispatch(SAVE_ACTIVE_NOTE_EVENT), {
          hint: "Ctrl+S",
          shortcut: { key: "s", shift: false },
        }),
        command("save-note-as", "Save Active Note As...", dispatch(SAVE_NOTE_AS_EVENT)),
        command("save-all", "Save All", saveAll, {
          hint: "Ctrl+Shift+S",
          shortcut: { key: "s", shift: true },
        }),
      ],
    ];

    const edit: UserCommand[][] = [
      [
        command("undo", "Undo", () => runEditCommand("undo"), { hint: "Ctrl+Z" }),
        command("redo", "Redo", () => runEditCommand("redo"), { hint: "Ctrl+Shift+Z" }),
      ],
      [
        command("find", "Find", () => requestFindInNote("plumea:find-in-note"), { hint: "Ctrl+F" }),
        command("find-replace", "Find and Replace", () => requestFindInNote("plumea:find-replace-in-note"), {
          hint: "Ctrl+H",
        }),
      ],
      [
        command("cut", "Cut", () => runEditCommand("cut"), { hint: "Ctrl+X" }),
        command("copy", "Copy", () => runEditCommand("copy"), { hint: "Ctrl+C" }),
        command("paste", "Paste", () => runEditCommand("paste"), { hint: "Ctrl+V" }),
        command("select-all", "Select All", () => runEditCommand("selectAll"), { hint: "Ctrl+A" }),
      ],
    ];

    const global: UserCommand[] = [
      command(
        "search-notes",
        "Search notes",
        () => {
          if (pathname !== "/") navigate("/");
          requestNoteSearch();
        },
        { hint: "Ctrl+K", shortcut: { key: "k" } },
      ),
      command("toggle-assistant", "Toggle assistant", toggleAssistant, {
        hint: "Ctrl+J",
        shortcut: { key: "j" },
      }),
    ];

    return { file, edit, global, all: [...file.flat(), ...edit.flat(), ...global] };
  }, [fileSystem, notes, saveTodoLists, navigate, pathname, startImport, toggleAssistant]);
}
