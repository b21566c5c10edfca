import { runEditCommand } from "./edit-commands";

// The desktop's web view binds no undo key in text fields, though the Edit menu lists Ctrl+Z:
// the page binds them itself, to the very command the menu runs, so a key and a menu choice
// take back the same edits (toolbar edits go through the field's own history too).

export type UndoCommand = "undo" | "redo";

const TEXT_INPUT_TYPES = new Set(["text", "search", "url", "email", "tel", "password", "number"]);

/** The command a key press asks for: Ctrl (or Cmd) with Z, Shift+Z or Y; null for anything else. */
export function undoCommandFor(event: KeyboardEvent): UndoCommand | null {
  if (!(event.ctrlKey || event.metaKey) || event.altKey || event.isComposing) return null;
  const key = event.key.toLowerCase();
  if (key === "z") return event.shiftKey ? "redo" : "undo";
  if (key === "y" && !event.shiftKey) return "redo";
  return null;
}

/** A field the user types into and may change: not a button, box or read-only field. */
export function isTextField(element: EventTarget | null): element is HTMLElement {
  if (element instanceof HTMLTextAreaElement) return !element.readOnly && !element.disabled;
  if (element instanceof HTMLInputElement)
    return TEXT_INPUT_TYPES.has(element.type) && !element.readOnly && !element.disabled;
  return element instanceof HTMLElement && element.isContentEditable;
}

/** Binds the undo and redo keys in every text field of the page; returns the function that unbinds them. */
export function installTextUndoKeys(target: Window = window): () => void {
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.defaultPrevented) return;
    const command = undoCommandFor(event);
    if (!command || !isTextField(event.target)) return;
    event.preventDefault();
    runEditCommand(command);
  };
  target.addEventListener("keydown", onKeyDown);
  return () => target.removeEventListener("keydown", onKeyDown);
}
