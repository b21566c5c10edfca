import { toast } from "@/components/ui/use-toast";

export type EditCommand = "undo" | "redo" | "cut" | "copy" | "paste" | "selectAll";

// Choosing a menu item moves the focus into the menu, so the element the user was editing is remembered.
let lastEditingTarget: HTMLElement | null = null;

function isMenuElement(element: Element): boolean {
  return element.closest('[role="menu"], [role="menubar"]') !== null;
}

/** Keeps track of the last focused element outside the menus; returns a function that stops it. */
export function trackEditingTarget(): () => void {
  const onFocusIn = (event: FocusEvent) => {
    const target = event.target;
    if (target instanceof HTMLElement && target !== document.body && !isMenuElement(target))
      lastEditingTarget = target;
  };
  document.addEventListener("focusin", onFocusIn);
  return () => document.removeEventListener("focusin", onFocusIn);
}

function editingTarget(): Element | null {
  const active = document.activeElement;
  if (active && isMenuElement(active) && lastEditingTarget?.isConnected) {
    lastEditingTarget.focus();
    return lastEditingTarget;
  }
  return active;
}

function selectAllIn(element: Element | null): boolean {
  if (element instanceof HTMLInputElement || element instanceof HTMLTextAreaElement) {
    element.select();
    return true;
  }
  if (element instanceof HTMLElement && element.isContentEditable) {
    const range = document.createRange();
    range.selectNodeContents(element);
    const selection = window.getSelection();
    selection?.removeAllRanges();
    selection?.addRange(range);
    return true;
  }
  return false;
}

export function runEditCommand(command: EditCommand): void {
  try {
    const target = editingTarget();
    if (command === "selectAll" && selectAllIn(target)) return;
    document.execCommand(command);
  } catch (error) {
    console.error(`Command ${command} failed`, error);
    toast({
      title: "Action unavailable",
      description: "Your browser blocked this command. Try using the keyboard shortcut instead.",
      variant: "destructive",
    });
  }
}

export type FindEvent = "plumea:find-in-note" | "plumea:find-replace-in-note";

/** Asks the open note's find bar to open; with no note open nobody cancels the event. */
export function requestFindInNote(eventName: FindEvent): void {
  const handled = !window.dispatchEvent(new Event(eventName, { cancelable: true }));
  if (!handled) toast({ title: "Open a note to use Find and Replace." });
}
