import { invokeRaw } from "./commands";
import type { OpenDialogOptions } from "./types";

/** The native open dialog: a path, several paths with `multiple`, or null when cancelled. */
export function open(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  return invokeRaw("shell.dialog.open", {
    directory: options.directory ?? false,
    multiple: options.multiple ?? false,
    recursive: options.recursive ?? false,
    ...(options.title !== undefined ? { title: options.title } : {}),
    ...(options.filters !== undefined ? { filters: options.filters } : {}),
  }) as Promise<string | string[] | null>;
}
