// User commands: each is defined once and shared by the menu bar and the page-wide key handler.

export interface Shortcut {
  /** Lower-case key. */
  key: string;
  /** true or false when Shift decides; left out when Shift is not looked at. */
  shift?: boolean;
}

export interface UserCommand {
  id: string;
  label: string;
  /** The hint shown at the right of a menu item, e.g. "Ctrl+O". */
  hint?: string;
  /** The key combination the page binds (with Control or Meta); hints alone bind nothing. */
  shortcut?: Shortcut;
  enabled: boolean;
  run: () => void;
}

type KeyLike = Pick<KeyboardEvent, "key" | "ctrlKey" | "metaKey" | "shiftKey">;

export function matchesShortcut(event: KeyLike, shortcut: Shortcut): boolean {
  if (!event.ctrlKey && !event.metaKey) return false;
  if (event.key.toLowerCase() !== shortcut.key) return false;
  return shortcut.shift === undefined || shortcut.shift === event.shiftKey;
}

/** The enabled command whose shortcut the key press matches, if any. */
export function findShortcutCommand(
  event: KeyLike,
  commands: readonly UserCommand[],
): UserCommand | undefined {
  return commands.find(
    (command) => command.enabled && command.shortcut && matchesShortcut(event, command.shortcut),
  );
}
