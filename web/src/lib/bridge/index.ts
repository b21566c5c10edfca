/**
 * The page's only way into the desktop shell.
 *
 * - `isDesktopEnvironment()`: true in the desktop window (the shell's object exists).
 * - `invoke(name, args)`: the program's own commands, typed by `CommandMap`.
 *   Rejections are the native value itself: a text, or an `OpenAiError` for AI commands.
 * - `Channel`: native-to-page messages in order; pass it as a command argument.
 * - `listen(event, handler)`: native events; returns a function that stops listening.
 * - `fs`, `path`, `dialog`, `app`: the shell's own operations.
 * - workspace wrappers: `approveWorkspace`, `writeWorkspaceNote`, ...
 */
export { isDesktopEnvironment, type PlumeaShell, type ChannelReference } from "./shell";
export {
  invoke,
  invokeRaw,
  type CommandMap,
  type CommandName,
  type CommandArgs,
  type CommandReply,
  type AiCommand,
} from "./commands";
export { Channel } from "./channel";
export { listen } from "./events";
export { bytesToBase64, base64ToBytes } from "./base64";
export * as fs from "./fs";
export type { FsOptions } from "./fs";
export * as path from "./path";
export * as dialog from "./dialog";
export * as app from "./app";
export * as print from "./print";
export * from "./workspace";
export * from "./types";
