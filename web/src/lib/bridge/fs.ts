import { base64ToBytes, bytesToBase64 } from "./base64";
import { invokeRaw } from "./commands";
import type { BaseDirectory, DirEntry } from "./types";

// The shell's file operations. Paths are absolute, or relative to `baseDir`
// when one is given; failures reject with the shell's plain text.

export interface FsOptions {
  baseDir?: BaseDirectory;
}

function withBase(args: Record<string, unknown>, options?: FsOptions): Record<string, unknown> {
  return options?.baseDir ? { ...args, baseDir: options.baseDir } : args;
}

export function exists(path: string, options?: FsOptions): Promise<boolean> {
  return invokeRaw("shell.fs.exists", withBase({ path }, options)) as Promise<boolean>;
}

export async function mkdir(path: string, options?: FsOptions & { recursive?: boolean }): Promise<void> {
  await invokeRaw("shell.fs.mkdir", withBase({ path, recursive: options?.recursive ?? false }, options));
}

export function readTextFile(path: string, options?: FsOptions): Promise<string> {
  return invokeRaw("shell.fs.read_text_file", withBase({ path }, options)) as Promise<string>;
}

export async function readFile(path: string, options?: FsOptions): Promise<Uint8Array> {
  const text = (await invokeRaw("shell.fs.read_file", withBase({ path }, options))) as string;
  return base64ToBytes(text);
}

export async function writeTextFile(path: string, contents: string, options?: FsOptions): Promise<void> {
  await invokeRaw("shell.fs.write_text_file", withBase({ path, contents }, options));
}

export async function writeFile(path: string, data: Uint8Array, options?: FsOptions): Promise<void> {
  await invokeRaw("shell.fs.write_file", withBase({ path, data: bytesToBase64(data) }, options));
}

export function readDir(path: string, options?: FsOptions): Promise<DirEntry[]> {
  return invokeRaw("shell.fs.read_dir", withBase({ path }, options)) as Promise<DirEntry[]>;
}

export async function remove(path: string, options?: FsOptions & { recursive?: boolean }): Promise<void> {
  await invokeRaw("shell.fs.remove", withBase({ path, recursive: options?.recursive ?? false }, options));
}

export async function rename(oldPath: string, newPath: string, options?: FsOptions): Promise<void> {
  await invokeRaw("shell.fs.rename", withBase({ oldPath, newPath }, options));
}
